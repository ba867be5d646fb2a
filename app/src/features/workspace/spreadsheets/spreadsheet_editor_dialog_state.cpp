#include "spreadsheet_editor_dialog_state.h"

#include "domain/date_time.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders_page_state.h"
#include "spreadsheet_cells.h"
#include "spreadsheets_section.h"

using namespace spreadsheets;

namespace {

const QString spreadsheetInputKey = QStringLiteral("spreadsheet");

} // namespace

SpreadsheetEditorDialogState::SpreadsheetEditorDialogState(QObject *parent)
    : QObject(parent)
{
    open({});
}

json::Object SpreadsheetEditorDialogState::makeInputs(const json::Object &spreadsheet)
{
    return json::Object{{spreadsheetInputKey, spreadsheet}};
}

void SpreadsheetEditorDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
    open(object.get(spreadsheetInputKey).toObject());
    emit inputsChanged();
}

void SpreadsheetEditorDialogState::open(const json::Object &spreadsheet)
{
    m_usable = !editRefusal(spreadsheet).has_value();
    m_document = spreadsheet;
    m_sheets = m_usable ? spreadsheet.get(u"sheets").toArray() : json::Array();
    m_sheet = m_sheets.isEmpty() ? json::Object() : m_sheets.at(0).toObject();
    m_cells = m_sheet.get(u"cells").toObject();
    m_rowCount = m_sheet.contains(u"rowCount") ? sheetDimension(m_sheet.get(u"rowCount")).value_or(0)
                                               : defaultRowCount;
    m_columnCount = m_sheet.contains(u"columnCount") ? sheetDimension(m_sheet.get(u"columnCount")).value_or(0)
                                                     : defaultColumnCount;
    m_title.setText(OrdersPageState::mapString(spreadsheet, u"title", QStringLiteral("Таблица")));
    m_cell.setText(QStringLiteral("A1"));
    m_value.setText(QString());
    setMessage(QString());
    m_cellsModel.reset(m_cells);
}

void SpreadsheetEditorDialogState::selectCell(const QString &key)
{
    m_cell.setText(cellCoordinate(key));
    m_value.setText(cellText(m_cells.get(key)));
    setMessage(QString());
}

void SpreadsheetEditorDialogState::selectRow(int row)
{
    if (row >= 0 && row < m_cellsModel.rowCount())
        selectCell(m_cellsModel.keyAt(row));
}

bool SpreadsheetEditorDialogState::applyCell()
{
    const std::optional<CellPosition> position = parseCellCoordinate(m_cell.text());
    if (!m_usable || !position || position->row >= m_rowCount || position->column >= m_columnCount) {
        setMessage(outOfBoundsMessage);
        return false;
    }
    const QString key = cellKey(*position);
    // Stored exactly as typed: spaces and formulas included.
    const QString text = m_value.text();
    if (text.isEmpty()) {
        m_cells = m_cells.removed(key);
        m_cellsModel.removeCell(key);
    } else {
        m_cells = m_cells.inserted(key, text);
        m_cellsModel.setCell(key, text);
    }
    setMessage(QString());
    return true;
}

bool SpreadsheetEditorDialogState::applyCellAndMoveDown()
{
    if (!applyCell())
        return false;
    const CellPosition position = *parseCellCoordinate(m_cell.text());
    if (position.row + 1 < m_rowCount)
        selectCell(cellKey({position.row + 1, position.column}));
    return true;
}

std::optional<json::Object> SpreadsheetEditorDialogState::saveDocument()
{
    const QString title = m_title.text().trimmed();
    if (title.size() < 2) {
        setMessage(titleMessage);
        return std::nullopt;
    }
    if (!m_usable)
        return std::nullopt;
    const json::Array sheets = m_sheets.replaced(0, m_sheet.inserted(u"cells", m_cells));
    return m_document.inserted(u"title", title)
        .inserted(u"updatedAt", formatIsoTimestamp(currentInstant()))
        .inserted(u"sheets", sheets);
}

QVariant SpreadsheetEditorDialogState::save()
{
    const std::optional<json::Object> document = saveDocument();
    return document ? DialogHost::wrap(*document) : QVariant();
}

void SpreadsheetEditorDialogState::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}
