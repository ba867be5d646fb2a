#pragma once

// The section "Таблицы": the organization's spreadsheets, kept in the snapshot list
// "spreadsheets", and the records this screen writes into it.

#include "domain/date_time.h"
#include "domain/workspace.h"
#include "features/workspace/section_view.h"
#include "json.h"

#include <QString>

#include <functional>
#include <optional>

namespace spreadsheets {

inline const QString sectionTitle = QStringLiteral("Таблицы");
inline const QString spreadsheetsKey = QStringLiteral("spreadsheets");

// A sheet this screen creates, and the bounds of one that does not say.
inline constexpr qint64 defaultRowCount = 30;
inline constexpr qint64 defaultColumnCount = 12;

// The title of the entry ("name", else "Таблица", else ...) and the count of its first sheet's
// filled cells; an entry that is not an object reads as an empty one.
OverviewRow spreadsheetRow(const json::Value &entry, std::function<void()> onTap);

// The metric "Таблиц", the action "Создать таблицу" and a row per entry, in list order. An entry
// that is an object opens `edit` with itself; `add` and `edit` empty leave the action disabled
// and the rows without a tap.
SectionView spreadsheetsSection(const Workspace &workspace, std::function<void()> add,
                                std::function<void(json::Value)> edit);

// A new spreadsheet named `title` (already trimmed) with one empty sheet "Лист 1" of 30 × 12,
// its ids and times all from `now`.
json::Object newSpreadsheetRecord(const QString &title, Instant now);

// Why the editor cannot open `entry`, as the notice says it; nothing when it can. The editor
// needs an object with a non-empty text "id", a non-empty "sheets" of objects, and in the first
// sheet "rowCount" and "columnCount" that are whole numbers ≥ 1 when present.
std::optional<QString> editRefusal(const json::Value &entry);

// `snapshot` with every spreadsheet whose "id" equals `id` replaced by `document`; every other
// entry stays as it was, in its place.
json::Object withEditedSpreadsheet(const json::Object &snapshot, const json::Value &id,
                                   const json::Object &document);

// What the editor changed, written onto the spreadsheet as it is now (`now`): the title when the
// user changed it from what the editor showed, the new "updatedAt", and the first sheet's cells
// the user set or removed since `shown` (the spreadsheet the editor opened on). Cells, keys and
// sheets a colleague changed meanwhile stay as they are now. `now` must pass editRefusal.
json::Object editedOnto(const json::Object &now, const json::Object &shown, const json::Object &edited);

// The sentence the editor shows when someone else changed (or removed) the spreadsheet it opened
// on since: «Таблицу «Смены» изменил другой сотрудник — проверьте её и сохраните ещё раз.»
QString conflictText(const json::Value &seen, const json::Value &current);

// A whole number ≥ 1 of a sheet's size: an integer, or a double with an integral value that
// fits 64 bits. Nothing for anything else.
std::optional<qint64> sheetDimension(const json::Value &value);

} // namespace spreadsheets
