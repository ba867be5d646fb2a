#pragma once

#include "json.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

// The filled cells of the edited sheet, sorted by their key text in plain character-code order
// ("0:10" before "0:2", "10:0" before "1:0"). A cell applied or removed moves one row, so the list
// keeps its place; the view creates delegates only for what is on screen.
class FilledCellsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SpreadsheetEditorDialogState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the stored key, "row:column"
        CoordinateRole,             // the letter-and-number form, "B7"
        TextRole,                   // the value as text
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every cell of `cells` at once (the editor opening).
    void reset(const json::Object &cells);
    // A new key inserts its row, a present one changes it.
    void setCell(const QString &key, const json::Value &value);
    void removeCell(const QString &key);

    QString keyAt(int row) const;

signals:
    void countChanged();

private:
    struct Cell {
        QString key;
        QString coordinate;
        QString text;
    };
    // The first row whose key is not less than `key`.
    qsizetype lowerBound(const QString &key) const;

    QList<Cell> m_cells;
};
