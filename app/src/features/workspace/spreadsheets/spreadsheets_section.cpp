#include "spreadsheets_section.h"

#include "domain/identifiers.h"
#include "features/workspace/orders_page_state.h"

#include <cmath>
#include <utility>

namespace spreadsheets {

namespace {

const QString tableIcon = QStringLiteral("table");

qsizetype filledCount(const json::Object &entry)
{
    const json::Value &sheets = entry.get(u"sheets");
    if (!sheets.isArray() || sheets.toArray().isEmpty() || !sheets.toArray().at(0).isObject())
        return 0;
    const json::Value &cells = sheets.toArray().at(0).toObject().get(u"cells");
    return cells.isObject() ? cells.toObject().size() : 0;
}

} // namespace

OverviewRow spreadsheetRow(const json::Value &entry, std::function<void()> onTap)
{
    const json::Object object = entry.toObject();
    QString title = OrdersPageState::mapString(object, u"name", QString());
    if (title.isEmpty())
        title = OrdersPageState::mapString(object, u"title", QStringLiteral("Таблица"));
    return {title, QStringLiteral("Заполнено ячеек: ") + QString::number(filledCount(object)), tableIcon,
            std::move(onTap)};
}

SectionView spreadsheetsSection(const Workspace &workspace, std::function<void()> add,
                                std::function<void(json::Value)> edit)
{
    SectionView view;
    view.icon = tableIcon;
    view.subtitle = QStringLiteral("Рабочие таблицы организации");
    view.emptyText = QStringLiteral("Рабочих таблиц пока нет");
    const json::Array entries = OrdersPageState::snapshotList(workspace.snapshot(), spreadsheetsKey);
    view.metrics = {{QStringLiteral("Таблиц"), QString::number(entries.size())}};
    view.actions = {{QStringLiteral("Создать таблицу"), QStringLiteral("newNote"), std::move(add)}};
    view.rows.reserve(entries.size());
    for (const json::Value &entry : entries) {
        std::function<void()> onTap;
        if (edit && entry.isObject())
            onTap = [edit, entry] {
                edit(entry);
            };
        view.rows.append(spreadsheetRow(entry, std::move(onTap)));
    }
    return view;
}

json::Object newSpreadsheetRecord(const QString &title, Instant now)
{
    const QString stamp = idStamp(now);
    const QString moment = formatIsoTimestamp(now);
    const json::Object sheet{{u"id", makeId(IdPrefix::sheet, stamp)},
                             {u"name", u"Лист 1"},
                             {u"rowCount", defaultRowCount},
                             {u"columnCount", defaultColumnCount},
                             {u"cells", json::Object()},
                             {u"styles", json::Object()},
                             {u"merges", json::Array()}};
    return json::Object{{u"id", makeId(IdPrefix::spreadsheet, stamp)},
                        {u"title", title},
                        {u"createdAt", moment},
                        {u"updatedAt", moment},
                        {u"sheets", json::Array{sheet}}};
}

std::optional<qint64> sheetDimension(const json::Value &value)
{
    qint64 number = 0;
    if (value.isInt()) {
        number = value.toInt();
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // 2^63 itself does not fit; every double below it that is integral does.
        if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d >= 9223372036854775808.0)
            return std::nullopt;
        number = qint64(d);
    } else {
        return std::nullopt;
    }
    if (number < 1)
        return std::nullopt;
    return number;
}

std::optional<QString> editRefusal(const json::Value &entry)
{
    const QString unknownFormat = QStringLiteral("Таблицу нельзя открыть: неизвестный формат");
    if (!entry.isObject())
        return unknownFormat;
    const json::Object object = entry.toObject();
    // Saved by its "id": without one the result could not find its place, or would take others'.
    const json::Value *id = object.find(u"id");
    if (!id || id->isNull())
        return QStringLiteral("Таблицу нельзя открыть: у неё нет идентификатора");
    const json::Value &sheets = object.get(u"sheets");
    if (!sheets.isArray() || sheets.toArray().isEmpty())
        return unknownFormat;
    for (const json::Value &sheet : sheets.toArray()) {
        if (!sheet.isObject())
            return unknownFormat;
    }
    const json::Object first = sheets.toArray().at(0).toObject();
    for (const QStringView key : {QStringView(u"rowCount"), QStringView(u"columnCount")}) {
        const json::Value *size = first.find(key);
        if (size && !sheetDimension(*size))
            return unknownFormat;
    }
    return std::nullopt;
}

json::Object withNewSpreadsheet(const json::Object &snapshot, const json::Object &record)
{
    const json::Array entries = OrdersPageState::snapshotList(snapshot, spreadsheetsKey);
    return snapshot.inserted(spreadsheetsKey, entries.prepended(record));
}

json::Object withEditedSpreadsheet(const json::Object &snapshot, const json::Value &id,
                                   const json::Object &document)
{
    const json::Array entries = OrdersPageState::snapshotList(snapshot, spreadsheetsKey);
    json::ArrayBuilder replaced(entries.size());
    for (const json::Value &entry : entries) {
        const bool edited =
            entry.isObject() && entry.toObject().contains(u"id") && entry.toObject().get(u"id") == id;
        replaced.append(edited ? json::Value(document) : entry);
    }
    return snapshot.inserted(spreadsheetsKey, replaced.build());
}

} // namespace spreadsheets
