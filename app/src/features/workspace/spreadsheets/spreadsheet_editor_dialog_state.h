#pragma once

#include "features/workspace/form_state.h"
#include "filled_cells_model.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

// The working state of the spreadsheet editor: the title, cell and value fields, and copies of the
// document, its sheet list, the first sheet and its cells, changed by applying cells. It answers
// with the whole document. The working cells are a field of their own, so an applied cell counts
// as a change like a typed title; choosing a cell does not, because the editor fills the cell and
// value fields itself then. The stored spreadsheet changes only when the handler's save succeeds.
class SpreadsheetEditorDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    // The texts of the three fields, for views that show them; the state sets them when a cell is
    // chosen, the view hands every edit to setValue().
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString cellText READ cellText NOTIFY textsChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY textsChanged)
    // The message line: the title's after a refused save, or the cell's after a refused apply;
    // empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY errorsChanged)
    Q_PROPERTY(FilledCellsModel *cells READ cells CONSTANT)
    // What the list area shows while no cell is filled.
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    static inline const QString titleKey = QStringLiteral("title");
    static inline const QString cellKey = QStringLiteral("cell");
    static inline const QString valueKey = QStringLiteral("value");
    static inline const QString outOfBoundsMessage = QStringLiteral("Введите ячейку в пределах таблицы");
    static inline const QString titleMessage = QStringLiteral("Укажите название таблицы");
    static inline const QString noCellsText = QStringLiteral("Выберите ячейку, введите значение и нажмите ✓");

    explicit SpreadsheetEditorDialogState(QObject *parent = nullptr);

    // {"spreadsheet": the entry}. One the editor cannot work on (see spreadsheets::editRefusal)
    // leaves an editor that applies and answers nothing.
    static json::Object makeInputs(const json::Object &spreadsheet);

    QString titleText() const { return text(titleKey); }
    QString cellText() const { return text(cellKey); }
    QString valueText() const { return text(valueKey); }
    QString message() const;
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

signals:
    void textsChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The document with the trimmed title, "updatedAt" now and the working cells in its first
    // sheet; every other key of it and of its sheets as it came.
    std::optional<json::Value> buildAnswer() const override;

private:
    // The cell and value fields as the editor fills them: the user has not changed them yet.
    void showCell(const QString &coordinate, const QString &value);
    // One message at a time: the latest.
    void showMessage(const QString &key, const QString &message);

    bool m_usable = false;
    json::Object m_document;
    json::Array m_sheets;
    json::Object m_sheet;
    json::Object m_cells;
    qint64 m_rowCount = 0;
    qint64 m_columnCount = 0;
    FilledCellsModel m_cellsModel;
};
