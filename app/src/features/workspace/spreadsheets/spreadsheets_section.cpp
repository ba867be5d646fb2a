/*
 * Builds the view of the spreadsheet list and holds the rules for creating, opening and saving its
 * entries. An edit meets editRefusal before the editor opens and again on the current entry when
 * the change is applied; editedOnto then merges the user's changes into that entry, and
 * withEditedSpreadsheet puts the result into the list. The functions share no changing state and
 * return new JSON values instead of altering their arguments.
 */
#include "spreadsheets_section.h"

#include "domain/identifiers.h"
#include "domain/json_fields.h"
#include "features/workspace/workspace_change.h"

#include <cmath>
#include <utility>

namespace spreadsheets {

namespace {

const QString tableIcon = QStringLiteral("table");

// The list also shows entries that editRefusal would turn away, so each level is checked before it
// is entered and a malformed one counts as 0. Cells of later sheets are not counted.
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
    // Read with an empty fallback so that an empty "name" is treated like a missing one: {"name":
    // "", "title": "Смены"} shows Смены.
    QString title = fields::mapString(object, u"name", QString());
    if (title.isEmpty())
        title = fields::mapString(object, u"title", QStringLiteral("Таблица"));
    return {title, QStringLiteral("Заполнено ячеек: ") + QString::number(filledCount(object)), tableIcon,
            std::move(onTap), fields::recordId(entry)};
}

SectionView spreadsheetsSection(const Workspace &workspace, std::function<void()> add,
                                std::function<void(json::Value)> edit)
{
    SectionView view;
    view.icon = tableIcon;
    view.subtitle = QStringLiteral("Рабочие таблицы организации");
    view.emptyText = QStringLiteral("Рабочих таблиц пока нет");
    const json::Array entries = fields::snapshotList(workspace.snapshot(), spreadsheetsKey);
    view.metrics = {{QStringLiteral("Таблиц"), QString::number(entries.size())}};
    view.actions = {{QStringLiteral("Создать таблицу"), QStringLiteral("newNote"), std::move(add)}};
    view.rows.reserve(entries.size());
    for (const json::Value &entry : entries) {
        std::function<void()> onTap;
        // The closure keeps its own copies of the callback and the entry, because the row is used
        // after this loop has ended.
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
    // Sheet and spreadsheet share one stamp and differ by prefix. Both derive from `now`, so a
    // repeated try with the same moment builds the same ids.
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
        // The range is checked before the cast, since converting a double that does not fit is
        // undefined behaviour. 30.0 gives 30; 30.5, 0.0 and NaN give nothing.
        const double d = value.toDouble();
        // 2^63 itself does not fit; every double below it that is integral does.
        if (!std::isfinite(d) || d != std::floor(d) || d < 1 || d >= 9223372036854775808.0)
            return std::nullopt;
        number = qint64(d);
    } else {
        return std::nullopt;
    }
    // Matters for the integer branch, where 0 or -5 gets this far; the double branch has already
    // refused such values.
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
    const json::Value &id = object.get(u"id");
    if (!id.isString() || id.toStringView().isEmpty())
        return QStringLiteral("Таблицу нельзя открыть: у неё нет идентификатора");
    const json::Value &sheets = object.get(u"sheets");
    if (!sheets.isArray() || sheets.toArray().isEmpty())
        return unknownFormat;
    // Every sheet must be an object, although only the first is edited.
    for (const json::Value &sheet : sheets.toArray()) {
        if (!sheet.isObject())
            return unknownFormat;
    }
    const json::Object first = sheets.toArray().at(0).toObject();
    for (const QStringView key : {QStringView(u"rowCount"), QStringView(u"columnCount")}) {
        // A missing size passes, because the editor then uses the default bounds; a present one
        // such as 0 or "30" is refused.
        const json::Value *size = first.find(key);
        if (size && !sheetDimension(*size))
            return unknownFormat;
    }
    return std::nullopt;
}

json::Object withEditedSpreadsheet(const json::Object &snapshot, const json::Value &id,
                                   const json::Object &document)
{
    const json::Array entries = fields::snapshotList(snapshot, spreadsheetsKey);
    json::ArrayBuilder replaced(entries.size());
    for (const json::Value &entry : entries) {
        // The presence of "id" is checked first, so an entry without one is not compared through
        // whatever get() gives for a missing key.
        const bool edited =
            entry.isObject() && entry.toObject().contains(u"id") && entry.toObject().get(u"id") == id;
        replaced.append(edited ? json::Value(document) : entry);
    }
    return snapshot.inserted(spreadsheetsKey, replaced.build());
}

json::Object editedOnto(const json::Object &now, const json::Object &shown, const json::Object &edited)
{
    const auto firstSheet = [](const json::Object &spreadsheet) {
        const json::Array sheets = spreadsheet.get(u"sheets").toArray();
        return sheets.isEmpty() ? json::Object() : sheets.at(0).toObject();
    };
    const json::Array sheets = now.get(u"sheets").toArray();
    if (sheets.isEmpty())
        return now;
    const json::Object sheet = firstSheet(now);
    // Three-way merge: with "0:0" = a in `shown`, b in `edited`, and a colleague's new "1:0" = c
    // in `now`, the result holds "0:0" = b and "1:0" = c.
    const json::Object cells =
        change::overlay(sheet.get(u"cells").toObject(), firstSheet(shown).get(u"cells").toObject(),
                        firstSheet(edited).get(u"cells").toObject());
    // Built from `now` and not from `edited`, so the other sheets and keys keep their current
    // values.
    json::Object record = now.inserted(u"sheets", sheets.replaced(0, sheet.inserted(u"cells", cells)))
                              .inserted(u"updatedAt", edited.get(u"updatedAt"));
    const QString title = edited.get(u"title").toString();
    // The fallback must match the one readInputs gives the title field. Otherwise an untitled
    // spreadsheet, shown as "Таблица", would have that word stored as its title though the user
    // never touched it.
    if (title != fields::mapString(shown, u"title", QStringLiteral("Таблица")))
        record = record.inserted(u"title", title);
    return record;
}

QString conflictText(const json::Value &seen, const json::Value &current)
{
    // Named after the entry the user opened, since the current one may be gone or renamed.
    const QString name = QStringLiteral("Таблицу «") + spreadsheetRow(seen, {}).title + QStringLiteral("»");
    if (!current.isObject())
        return name + QStringLiteral(" удалил другой сотрудник; сохранить изменения нельзя.");
    return name + QStringLiteral(" изменил другой сотрудник — проверьте её и сохраните ещё раз.");
}

} // namespace spreadsheets
