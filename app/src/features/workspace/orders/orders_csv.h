#pragma once

// The orders CSV: what "Экспортировать" puts on the clipboard and what "Импортировать" reads
// back. Pure functions of values, so that large texts can be handled away from the UI thread.

#include "domain/date_time.h"
#include "domain/order.h"
#include "json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace orders {

inline const QString unclosedQuoteMessage = QStringLiteral("Незакрытая кавычка в CSV");
inline const QString noOrderRowsMessage = QStringLiteral("Нет строк с заказами");
inline const QString nothingNewMessage = QStringLiteral("Новых заказов в CSV не найдено");

// A field inside double quotes, each quote doubled, when it holds a comma, a quote, a CR or an
// LF; any other field as it is.
QString escapeCsv(QStringView text);

// Records of fields. "\r\n" and "\n" end a record, a lone CR outside quotes is dropped, a quote
// opens quoting anywhere in a field. Nothing when the text ends inside quotes.
std::optional<QList<QStringList>> parseCsv(QStringView text);

// The header and one record per order, in the given order, joined with CR LF.
QString exportOrdersCsv(const QList<Order> &orders);
// "CSV с 5 заказами скопирован в буфер"; "CSV с 1 заказом …", "CSV с 21 заказом …".
QString exportNotice(qsizetype count);

struct CsvImportContext {
    // The orders already there: their numbers are taken, and the next free number follows the
    // largest.
    QList<Order> existing;
    // One moment for the whole import: its stamp and its timestamps.
    Instant moment;
    QString manager;
    QString location;
};

struct CsvImportResult {
    // The new order records, in the order of their rows.
    QList<json::Object> records;
    // The message that stops the import; nothing is saved then.
    QString error;
};

// Reads the text and builds a record for each row whose number is not taken yet. Stops at the
// first failing row, which the message names (the header is row 1).
CsvImportResult importOrdersCsv(QStringView text, const CsvImportContext &context);
// "Импортировано заказов: 3".
QString importNotice(qsizetype count);

} // namespace orders
