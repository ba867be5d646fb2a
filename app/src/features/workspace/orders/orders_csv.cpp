/*
 * Writes orders as CSV text and reads CSV text back into new order records. Import goes in stages:
 * parseCsv splits the text into rows, the header row decides where each column is, and each later
 * row is checked, numbered and turned into a record. The first bad row replaces the whole result
 * with an error, so a caller does not get part of a text; blank rows and rows whose number is
 * taken are skipped without one. The existing orders and the moment come in through the context,
 * so this code needs no access to the page or its workspace.
 */
#include "orders_csv.h"

#include "domain/identifiers.h"
#include "domain/money.h"
#include "domain/order_record.h"
#include "domain/order_status.h"
#include "domain/russian_plural.h"

#include <QSet>

#include <array>
#include <limits>

namespace orders {

namespace {

// The order must match the fields exportOrdersCsv writes for each order. In lower case these are
// the first names in importColumns, which lets an exported text be imported again.
constexpr std::array<QStringView, 7> exportHeader{u"Номер",      u"Статус",        u"Клиент", u"Телефон",
                                                  u"Устройство", u"Неисправность", u"Сумма"};

// Each column by its names, the first tried first.
struct Column {
    QStringView name;
    QStringView alias;
};
// Entries stand in the order of ColumnIndex, which indexes the positions found for them. The names
// are lower case because header cells are lowered before the lookup.
constexpr std::array<Column, 7> importColumns{{
    {u"номер", u"number"},
    {u"статус", u"status"},
    {u"клиент", u"client"},
    {u"телефон", u"phone"},
    {u"устройство", u"device"},
    {u"неисправность", u"malfunction"},
    {u"сумма", u"amount"},
}};
enum ColumnIndex {
    NumberColumn,
    StatusColumn,
    ClientColumn,
    PhoneColumn,
    DeviceColumn,
    MalfunctionColumn,
    AmountColumn
};

void appendField(QString &out, QStringView field)
{
    bool quote = false;
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += field;
        return;
    }
    // Quotes inside are doubled: 5" screen is written as "5"" screen", which parseCsv turns back
    // into the same text.
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

QString rowMessage(qsizetype row, QStringView what)
{
    return QStringLiteral("Строка ") + QString::number(row) + QStringLiteral(": ") + what.toString();
}

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// The number cell: a whole number, nothing for an empty or non-numeric cell (and for one below
// 1, which no stored order may carry); false when it is a whole number that does not fit.
bool readNumber(QStringView cell, std::optional<qint64> &number)
{
    number.reset();
    qsizetype i = 0;
    if (!cell.isEmpty() && (cell[0] == u'+' || cell[0] == u'-'))
        i = 1;
    // Reached by an empty cell and by a lone sign; both count as no number, so the row gets the
    // next free one.
    if (i == cell.size())
        return true;
    for (qsizetype k = i; k < cell.size(); ++k) {
        if (cell[k] < u'0' || cell[k] > u'9')
            return true;
    }
    bool ok = false;
    const qint64 value = cell.toLongLong(&ok);
    // Of the cells that fail here only a positive one is an error: 9223372036854775808 returns
    // false, while -99999999999999999999 returns true with no number set.
    if (!ok) {
        // Digits only, so it did not fit; unless it is negative, or zero with many digits.
        const bool negative = cell[0] == u'-';
        const bool zero = cell.mid(i).count(u'0') == cell.size() - i;
        return negative || zero;
    }
    if (value >= 1)
        number = value;
    return true;
}

// The amount cell in kopecks: 0 for a cell that is not a number; nothing for a number the
// record cannot hold (below 0, not finite, kopecks past 64 bits).
std::optional<qint64> readAmount(QStringView cell)
{
    QString compact = cell.toString();
    // Lets an amount typed in groups, such as "1 500", be read as 1500.
    compact.remove(u' ');
    if (!isDecimalText(compact))
        return 0;
    const std::optional<double> roubles = parseRoubles(compact);
    if (!roubles || *roubles < 0)
        return std::nullopt;
    return roublesToKopecks(*roubles);
}

} // namespace

QString escapeCsv(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    appendField(out, text);
    return out;
}

std::optional<QList<QStringList>> parseCsv(QStringView text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    const qsizetype n = text.size();
    // A scan with two states: inside quotes commas and line breaks are part of the field, outside
    // they end a field or a record.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // Two quotes in a row inside a quoted field stand for one, and the second is
                // stepped over; a single one closes the quoted part.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
        } else if (c == u'\n') {
            // Only \n ends a record. A \r outside quotes matches no branch and is dropped, so \r\n
            // and \n give the same rows.
            record.append(field);
            field.clear();
            records.append(record);
            record.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    // The last record needs no line break after it. When the text does end with one, both are
    // empty here and no extra record appears.
    if (!field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

QString exportOrdersCsv(const QList<Order> &orders)
{
    QString out;
    out.reserve(64 + orders.size() * 96);
    for (std::size_t i = 0; i < exportHeader.size(); ++i) {
        if (i > 0)
            out += u',';
        appendField(out, exportHeader[i]);
    }
    for (const Order &order : orders) {
        // The break goes before each order, so the text does not end with one and an empty list
        // gives the header alone.
        out += QLatin1StringView("\r\n");
        out += QString::number(order.number());
        out += u',';
        appendField(out, order.status());
        out += u',';
        appendField(out, order.clientName());
        out += u',';
        appendField(out, order.clientPhone());
        out += u',';
        appendField(out, order.device());
        out += u',';
        appendField(out, order.malfunction());
        out += u',';
        out += kopecksToDecimalText(order.agreedAmountKopecks());
    }
    return out;
}

QString exportNotice(qsizetype count)
{
    return QStringLiteral("CSV с ") + QString::number(count) + u' ' +
           pluralRu(count, u"заказом", u"заказами", u"заказами") + QStringLiteral(" скопирован в буфер");
}

QString importNotice(qsizetype count)
{
    return QStringLiteral("Импортировано заказов: ") + QString::number(count);
}

CsvImportResult importOrdersCsv(QStringView text, const CsvImportContext &context)
{
    CsvImportResult result;
    const std::optional<QList<QStringList>> parsed = parseCsv(text);
    if (!parsed) {
        result.error = unclosedQuoteMessage;
        return result;
    }
    const QList<QStringList> &rows = *parsed;
    // Also stops an empty text, which has no rows[0] to read as the header.
    if (rows.size() < 2) {
        result.error = noOrderRowsMessage;
        return result;
    }

    QStringList header;
    for (const QString &cell : rows[0])
        header.append(cell.trimmed().toLower());
    // Columns may stand in any order and unknown ones are ignored, but all seven must be named,
    // even if their cells are empty. A header cell " Phone " matches the alias "phone".
    std::array<qsizetype, 7> at{};
    for (std::size_t c = 0; c < importColumns.size(); ++c) {
        at[c] = header.indexOf(importColumns[c].name);
        if (at[c] < 0)
            at[c] = header.indexOf(importColumns[c].alias);
        if (at[c] < 0) {
            result.error = QStringLiteral("Не найдена колонка «") + importColumns[c].name.toString() +
                           QStringLiteral("»");
            return result;
        }
    }

    // Starts with the numbers of the existing orders and grows with each accepted row, so a row
    // repeating a number from either is skipped.
    QSet<qint64> taken;
    taken.reserve(context.existing.size() + rows.size());
    qint64 largest = 0;
    for (const Order &order : context.existing) {
        taken.insert(order.number());
        largest = std::max(largest, order.number());
    }
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    // Nothing once the next number would not fit 64 bits.
    std::optional<qint64> next = largest < maximum ? std::optional<qint64>(largest + 1) : std::nullopt;

    result.records.reserve(rows.size() - 1);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        bool blank = true;
        for (const QString &cell : row)
            blank = blank && isBlank(cell);
        if (blank)
            continue;
        const auto cell = [&row, &at](ColumnIndex column) -> QStringView {
            // A row shorter than the header reads as empty cells past its end. The views point
            // into `parsed`, which lives until the function returns.
            const qsizetype index = at[column];
            return index < row.size() ? QStringView(row[index]).trimmed() : QStringView();
        };
        // These are the same lengths the dialogs pass to requiredTextRule; they are written
        // separately there, so a change has to be made in both places.
        if (cell(ClientColumn).size() < 2 || cell(PhoneColumn).size() < 6 || cell(DeviceColumn).size() < 2 ||
            cell(MalfunctionColumn).size() < 2) {
            // Rows are counted from 1 with the header as the first, so i = 1 is reported as row 2.
            // The assignment also drops the records built so far.
            result = {{}, rowMessage(i + 1, u"заполните обязательные поля")};
            return result;
        }
        std::optional<qint64> typed;
        if (!readNumber(cell(NumberColumn), typed)) {
            result = {{}, rowMessage(i + 1, u"некорректный номер")};
            return result;
        }
        if (!typed && !next) {
            result = {{}, rowMessage(i + 1, u"некорректный номер")};
            return result;
        }
        // The inner 0 is never used: the check above has returned if both are missing.
        const qint64 number = typed.value_or(next.value_or(0));
        // Only a number stated in the text can be taken, since `next` stays above every number in
        // the set.
        if (taken.contains(number))
            continue;
        // The largest 64-bit number fits but is refused, because number + 1 below would overflow.
        if (number == maximum) {
            result = {{}, rowMessage(i + 1, u"некорректный номер")};
            return result;
        }
        const std::optional<qint64> kopecks = readAmount(cell(AmountColumn));
        if (!kopecks) {
            result = {{}, rowMessage(i + 1, u"некорректная сумма")};
            return result;
        }
        taken.insert(number);
        // With 7 as the largest existing number `next` starts at 8; a row stating 20 moves it to
        // 21, and a later row stating a free 3 leaves it there.
        if (next)
            next = std::max(*next, number + 1);

        NewOrderRecord input;
        input.moment = context.moment;
        // The moment and the row's index are the only inputs of the stamp, so importing the same
        // text at the same moment again gives the same ids.
        input.idSuffix = csvIdStamp(context.moment, i);
        input.number = number;
        const QStringView status = cell(StatusColumn);
        // A status that is not a known code does not stop the import; the order starts as "new".
        input.status = isOrderStatusCode(status) ? status.toString() : QStringLiteral("new");
        input.clientName = cell(ClientColumn).toString();
        input.clientPhone = cell(PhoneColumn).toString();
        input.device = cell(DeviceColumn).toString();
        input.malfunction = cell(MalfunctionColumn).toString();
        input.agreedAmountKopecks = *kopecks;
        input.manager = context.manager;
        input.location = context.location;
        input.source = csvImportSource.toString();
        result.records.append(buildOrderRecord(input));
    }
    return result;
}

} // namespace orders
