#pragma once

#include "filled_cells_model.h"
#include "json.h"
#include "ui/editable_text.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <optional>

// The working state of the spreadsheet editor: copies of the document, its sheet list, the first
// sheet and its cells, changed by applying cells and handed back whole by save(). The stored
// spreadsheet changes only when the handler's save succeeds.
class SpreadsheetEditorDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"spreadsheet": the entry}, wrapped; see makeInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    // The texts of the three fields, owned here so that a selected cell can fill them.
    Q_PROPERTY(EditableText *title READ title CONSTANT)
    Q_PROPERTY(EditableText *cell READ cell CONSTANT)
    Q_PROPERTY(EditableText *value READ value CONSTANT)
    // The message line; empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(FilledCellsModel *cells READ cells CONSTANT)
    // What the list area shows while no cell is filled.
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    static inline const QString outOfBoundsMessage = QStringLiteral("Введите ячейку в пределах таблицы");
    static inline const QString titleMessage = QStringLiteral("Укажите название таблицы");
    static inline const QString noCellsText = QStringLiteral("Выберите ячейку, введите значение и нажмите ✓");

    explicit SpreadsheetEditorDialogState(QObject *parent = nullptr);

    static json::Object makeInputs(const json::Object &spreadsheet);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    // Starts over on `spreadsheet`. One the editor cannot work on (see spreadsheets::editRefusal)
    // leaves an editor that applies and saves nothing.
    void open(const json::Object &spreadsheet);

    EditableText *title() { return &m_title; }
    EditableText *cell() { return &m_cell; }
    EditableText *value() { return &m_value; }
    QString message() const { return m_message; }
    FilledCellsModel *cells() { return &m_cellsModel; }
    static QString emptyText() { return noCellsText; }

    // The bounds of the edited sheet: its "rowCount" and "columnCount", 30 and 12 when missing.
    qint64 rowCount() const { return m_rowCount; }
    qint64 columnCount() const { return m_columnCount; }
    // The working cells, in the order they are written.
    const json::Object &workingCells() const { return m_cells; }

    // The cell field shows the cell's coordinate, the value field its text; the message goes.
    Q_INVOKABLE void selectCell(const QString &key);
    // The same for a row of the filled-cell list.
    Q_INVOKABLE void selectRow(int row);
    // Sets the named cell to the value field's text exactly as typed, or removes it when that is
    // empty; a cell outside the sheet only shows the message. True when the cell field named a
    // cell of the sheet.
    Q_INVOKABLE bool applyCell();
    // Enter in the value field: applies the cell and, when it was applied, selects the cell one row
    // down in the same column (while that row is still in the sheet), so a column fills by typing
    // values and Enter.
    Q_INVOKABLE bool applyCellAndMoveDown();
    // The document to close with, wrapped; undefined (with the message shown) while the title is
    // shorter than 2 characters.
    Q_INVOKABLE QVariant save();
    std::optional<json::Object> saveDocument();

signals:
    void inputsChanged();
    void messageChanged();

private:
    void setMessage(const QString &message);

    QVariant m_inputs;
    bool m_usable = false;
    json::Object m_document;
    json::Array m_sheets;
    json::Object m_sheet;
    json::Object m_cells;
    qint64 m_rowCount = 0;
    qint64 m_columnCount = 0;
    EditableText m_title;
    EditableText m_cell;
    EditableText m_value;
    QString m_message;
    FilledCellsModel m_cellsModel;
};
