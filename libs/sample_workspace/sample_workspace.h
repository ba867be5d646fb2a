#pragma once

// Realistic workspace content of any size: repair orders in Russian over every status, the
// clients who come back, parts taken from stock, the payments that add up to what each order
// shows as paid, the cash book, a spreadsheet and the booking settings. The same options always
// give the same snapshot, on every platform.

#include "json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sample {

// The people and places the records name.
struct Staff {
    QString owner = QStringLiteral("Анна Ковалёва");
    QString manager = QStringLiteral("Игорь Смирнов");
    QString technician = QStringLiteral("Дмитрий Орлов");
    QStringList branches{QStringLiteral("Сервис на Садовой"), QStringLiteral("Сервис на Профсоюзной")};
};

struct Options {
    int orders = 100;
    quint64 seed = 1;
    // The moment the data is "as of": everything happened before it, some deadlines pass it.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1740819600, Qt::UTC); // 2025-03-01T09:00:00Z
    QString organizationName = QStringLiteral("Мастерская «Электрон»");
    Staff staff;
    // What other writers of a workspace leave behind and a client must keep working with: some
    // orders without a "deadlineAt" key, and a top-level collection this client does not know.
    bool foreignTraces = false;
};

// The "snapshot" object of a workspace.
json::Object generateSnapshot(const Options &options);

} // namespace sample
