#pragma once

// Placeholder until the workspace model lands: just enough of Workspace for the API client.

#include "format_error.h"
#include "json.h"

class Workspace {
public:
    static Workspace fromJson(const json::Object &document)
    {
        if (!document.value(u"snapshot").isObject())
            throw FormatError("snapshot must be an object");
        if (!document.value(u"snapshot").toObject().value(u"orders").isArray())
            throw FormatError("snapshot.orders must be a list");
        if (!document.value(u"readOnly").isBool())
            throw FormatError("readOnly must be a boolean");
        const json::Value version = document.value(u"version");
        if (!version.isInt() || version.toInt() < 1)
            throw FormatError("version must be a positive integer");
        Workspace workspace;
        workspace.m_version = version.toInt();
        workspace.m_readOnly = document.value(u"readOnly").toBool();
        workspace.m_snapshot = document.value(u"snapshot").toObject();
        return workspace;
    }

    qint64 version() const { return m_version; }
    bool readOnly() const { return m_readOnly; }
    json::Object snapshot() const { return m_snapshot; }

private:
    qint64 m_version = 0;
    bool m_readOnly = false;
    json::Object m_snapshot;
};
