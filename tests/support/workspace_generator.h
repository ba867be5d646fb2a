#pragma once

// Workspace documents of any size for tests, benchmarks and screenshots: the sample workspace
// (every order status, overdue deadlines, items, CSV import batches, payments that add up) with the
// traces other writers leave, wrapped as the server sends it. The same options always give the
// same document.

#include "domain/date_time.h"
#include "json.h"

#include <QByteArray>
#include <QString>

namespace testsupport {

struct WorkspaceOptions {
    qsizetype orders = 100;
    quint64 seed = 1;
    // The moment the data is "as of": orders are created before it, some deadlines pass it.
    // Fixed by default so that documents do not change from run to run.
    Instant now = Instant(std::chrono::seconds(1740819600)); // 2025-03-01T09:00:00Z
    qint64 version = 1;
    bool readOnly = false;
    QString organizationName = QStringLiteral("Мастерская «Электрон»");
};

// {"snapshot": {...}, "version": ..., "readOnly": ...}
json::Object generateWorkspaceDocument(const WorkspaceOptions &options = {});

// The document as the server sends it.
QByteArray generateWorkspaceBytes(const WorkspaceOptions &options = {});

// The default document of `orders` orders, generated once per process: benchmarks measure the
// same bytes many times.
const QByteArray &cachedWorkspaceBytes(qsizetype orders);

} // namespace testsupport
