#pragma once

// Small helpers shared by the tests of the workspace model.

#include "json.h"

#include <QFile>
#include <QString>
#include <QtTest>

namespace domaintest {

inline QByteArray readData(const QString &name)
{
    QFile file(qEnvironmentVariable("VELMORA_TEST_DATA") + QStringLiteral("/domain/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read test data %s", qPrintable(file.fileName()));
    return file.readAll();
}

inline json::Object loadObject(const QString &name)
{
    return json::parse(readData(name)).toObject();
}

// Marks a key to remove in a patch.
inline constexpr char absent[] = "<absent>";

// `base` with the keys of the JSON object `patch` replaced (or added); a value "<absent>"
// removes the key instead.
inline json::Object patched(const json::Object &base, const QByteArray &patch)
{
    const json::Object changes = json::parse(patch).toObject();
    json::Object result = base;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const json::Value &value = changes.valueAt(i);
        if (value.isString() && value.toStringView() == QLatin1StringView(absent))
            result = result.removed(changes.keyAt(i));
        else
            result = result.inserted(changes.keyAt(i), value);
    }
    return result;
}

// The message of the FormatError that `read` throws, or a null string when it throws none.
template<typename Read>
QString formatErrorOf(Read &&read)
{
    try {
        read();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QString();
}

} // namespace domaintest
