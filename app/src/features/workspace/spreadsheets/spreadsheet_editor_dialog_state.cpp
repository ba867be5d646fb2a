/*
 * Turns a spreadsheet entry into form fields and working copies, takes cell edits one at a time
 * and hands back the whole document. readInputs has to run first: until it does, m_usable is false
 * and applyCell refuses every cell. An applied cell is written to three places that must stay in
 * step: m_cells, which goes into the answer, the list model, and the cells field, by which the
 * form notices the change. Bounds are checked when a cell is applied, so buildAnswer checks only
 * the title and m_usable.
 */
#include "spreadsheet_editor_dialog_state.h"

#include "domain/date_time.h"
#include "domain/json_fields.h"
#include "spreadsheet_cells.h"
#include "spreadsheets_section.h"

using namespace spreadsheets;

namespace {

const QString spreadsheetInputKey = QStringLiteral("spreadsheet");
// The working cells, as a field: compared whole with the cells the editor opened with.
const QString cellsKey = QStringLiteral("cells");

// The starting cells and every later set are wrapped here, so the variants compared hold the same
// type.
QVariant cellsValue(const json::Object &cells)
{
    return QVariant::fromValue(json::Value(cells));
}

} // namespace

SpreadsheetEditorDialogState::SpreadsheetEditorDialogState(QObject *parent)
    : FormState(parent)
{
    connect(this, &FormState::valuesReset, this, &SpreadsheetEditorDialogState::textsChanged);
    connect(this, &FormState::valueReset, this, &SpreadsheetEditorDialogState::textsChanged);
}

json::Object SpreadsheetEditorDialogState::makeInputs(const json::Object &spreadsheet)
{
    return json::Object{{spreadsheetInputKey, spreadsheet}};
}

void SpreadsheetEditorDialogState::readInputs(const json::Object &inputs)
{
    const json::Object spreadsheet = inputs.get(spreadsheetInputKey).toObject();
    m_usable = !editRefusal(spreadsheet).has_value();
    m_document = spreadsheet;
    // A refused entry leaves an empty sheet with the default bounds; it is m_usable, not the
    // bounds, that stops applyCell then.
    m_sheets = m_usable ? spreadsheet.get(u"sheets").toArray() : json::Array();
    m_sheet = m_sheets.isEmpty() ? json::Object() : m_sheets.at(0).toObject();
    m_cells = m_sheet.get(u"cells").toObject();
    // For a usable entry the 0 is not reached, because editRefusal has turned away a present size
    // that is not a whole number ≥ 1.
    m_rowCount = m_sheet.contains(u"rowCount") ? sheetDimension(m_sheet.get(u"rowCount")).value_or(0)
                                               : defaultRowCount;
    m_columnCount = m_sheet.contains(u"columnCount") ? sheetDimension(m_sheet.get(u"columnCount")).value_or(0)
                                                     : defaultColumnCount;
    // The length is taken after trimming: " A " counts as 1 and is refused, "AB" passes.
    // buildAnswer repeats this limit and must change with it.
    defineField(titleKey, fields::mapString(spreadsheet, u"title", QStringLiteral("Таблица")),
                [](const QVariant &value) {
                    return value.toString().trimmed().size() < 2 ? titleMessage : QString();
                });
    defineField(cellKey, QStringLiteral("A1"));
    defineField(valueKey, QString());
    defineField(cellsKey, cellsValue(m_cells));
    m_cellsModel.reset(m_cells);
}

QString SpreadsheetEditorDialogState::message() const
{
    const QString title = error(titleKey);
    return title.isEmpty() ? error(cellKey) : title;
}

void SpreadsheetEditorDialogState::showMessage(const QString &key, const QString &message)
{
    // The other error goes first, since message() prefers the title's and would hide a new cell
    // message. An empty key matches neither field, so both are cleared.
    for (const QString &other : {titleKey, cellKey}) {
        if (other != key)
            setError(other, QString());
    }
    if (!key.isEmpty())
        setError(key, message);
}

void SpreadsheetEditorDialogState::showCell(const QString &coordinate, const QString &value)
{
    // Defined anew, so that what the editor put there is what the user starts from.
    defineField(cellKey, coordinate);
    defineField(valueKey, value);
    resetValue(cellKey, coordinate);
    resetValue(valueKey, value);
}

void SpreadsheetEditorDialogState::selectCell(const QString &key)
{
    showCell(cellCoordinate(key), spreadsheets::cellText(m_cells.get(key)));
    showMessage(QString(), QString());
}

void SpreadsheetEditorDialogState::selectRow(int row)
{
    if (row >= 0 && row < m_cellsModel.rowCount())
        selectCell(m_cellsModel.keyAt(row));
}

bool SpreadsheetEditorDialogState::applyCell()
{
    const std::optional<CellPosition> position = parseCellCoordinate(text(cellKey));
    // Positions are zero-based, hence >=: with 30 rows A30 is row 29 and passes, A31 is row 30 and
    // is refused.
    if (!m_usable || !position || position->row >= m_rowCount || position->column >= m_columnCount) {
        showMessage(cellKey, outOfBoundsMessage);
        return false;
    }
    const QString key = spreadsheets::cellKey(*position);
    // Stored exactly as typed: spaces and formulas included.
    const QString typed = text(valueKey);
    if (typed.isEmpty()) {
        m_cells = m_cells.removed(key);
        m_cellsModel.removeCell(key);
    } else {
        m_cells = m_cells.inserted(key, typed);
        m_cellsModel.setCell(key, typed);
    }
    // The starting value from readInputs stays as it was, which makes the applied cell count as a
    // change; showCell redefines its fields to avoid just that.
    resetValue(cellsKey, cellsValue(m_cells));
    showMessage(QString(), QString());
    return true;
}

bool SpreadsheetEditorDialogState::applyCellAndMoveDown()
{
    if (!applyCell())
        return false;
    // Can be dereferenced because applyCell returned true only after parsing this same field.
    const CellPosition position = *parseCellCoordinate(text(cellKey));
    if (position.row + 1 < m_rowCount)
        selectCell(spreadsheets::cellKey({position.row + 1, position.column}));
    return true;
}

std::optional<json::Value> SpreadsheetEditorDialogState::buildAnswer() const
{
    const QString title = text(titleKey).trimmed();
    if (!m_usable || title.size() < 2)
        return std::nullopt;
    // Index 0 exists because a usable entry has at least one sheet.
    const json::Array sheets = m_sheets.replaced(0, m_sheet.inserted(u"cells", m_cells));
    return json::Value(m_document.inserted(u"title", title)
                           .inserted(u"updatedAt", formatIsoTimestamp(currentInstant()))
                           .inserted(u"sheets", sheets));
}
