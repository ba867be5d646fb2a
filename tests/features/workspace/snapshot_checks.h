#pragma once

// Checks of the snapshots the handler tests see sent, for the tests only (benchmarks share the
// fixtures but have no QtTest).

#include "../../support/record_keys.h"
#include "json.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace fixture {

using testsupport::keysOf;

// `sent` has exactly `keys`, every one but `listKey` as it was `before`, and the list under
// `listKey` is the old one with one new entry in front.
inline void checkPrepended(const json::Object &before, const json::Object &sent, QStringView listKey,
                           const QStringList &keys, int oldEntries)
{
    QCOMPARE(keysOf(sent), keys);
    for (const QString &key : keys) {
        if (key != listKey)
            QCOMPARE(sent[key], before[key]);
    }
    const json::Array list = sent[listKey].toArray();
    QCOMPARE(list.size(), oldEntries + 1);
    for (int i = 0; i < oldEntries; ++i)
        QCOMPARE(list[i + 1], before[listKey].toArray()[i]);
}

} // namespace fixture
