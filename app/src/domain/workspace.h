#pragma once

// The workspace document as the client reads it: the validated orders plus the raw snapshot,
// which every change copies and writes back whole.

#include "json.h"
#include "order.h"

#include <QList>
#include <QString>

// The loaded workspace. Immutable; replaced whole after each load and each save.
class Workspace {
public:
    // Validates the workspace document ({"snapshot", "version", "readOnly"}); throws FormatError
    // whose message starts with the offending key.
    static Workspace fromJson(const json::Object &document);

    Workspace() = default;

    // In the order of the document, until a caller sorts them.
    const QList<Order> &orders() const { return m_orders; }
    qint64 version() const { return m_version; }
    bool readOnly() const { return m_readOnly; }
    // The trimmed organization name, or the default name when the profile has none.
    const QString &organizationName() const { return m_organizationName; }
    // The raw snapshot; never changed: changes build a copy with some keys replaced.
    const json::Object &snapshot() const { return m_snapshot; }

    // The same workspace with its orders newest first by createdAt; orders created at the same
    // instant keep their document order.
    Workspace sortedNewestFirst() const;
    // The same workspace under another version: a save adopts the snapshot it checked before
    // sending, under the version the server answered.
    Workspace withVersion(qint64 version) const;

private:
    QList<Order> m_orders;
    qint64 m_version = 0;
    bool m_readOnly = false;
    QString m_organizationName;
    json::Object m_snapshot;
};
