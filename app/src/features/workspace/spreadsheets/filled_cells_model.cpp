/*
 * Keeps the filled cells as a list sorted by key and reports each change to the attached views.
 * reset() loads the list and sorts it once; setCell() and removeCell() then find their place by
 * binary search and touch one row, which works only while that order is kept. The coordinate is
 * derived from the key when a row is made, so reads do not recompute it.
 */
#include "filled_cells_model.h"

#include "spreadsheet_cells.h"

#include <algorithm>

int FilledCellsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant FilledCellsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Cell &cell = m_cells[index.row()];
    switch (role) {
    case KeyRole:
        return cell.key;
    case Qt::DisplayRole:
    case CoordinateRole:
        return cell.coordinate;
    case TextRole:
        return cell.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> FilledCellsModel::roleNames() const
{
    return {{KeyRole, "cellKey"}, {CoordinateRole, "coordinate"}, {TextRole, "cellText"}};
}

void FilledCellsModel::reset(const json::Object &cells)
{
    beginResetModel();
    m_cells.clear();
    m_cells.reserve(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QString key = cells.keyAt(i).toString();
        m_cells.append(
            Cell{key, spreadsheets::cellCoordinate(key), spreadsheets::cellText(cells.valueAt(i))});
    }
    // QString's order compares UTF-16 code units: the character-code order of the keys.
    std::sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) { return a.key < b.key; });
    endResetModel();
    emit countChanged();
}

// Expects m_cells sorted by key and gives its size when every key is smaller. Among "0:10", "0:2",
// "10:0" the key "0:3" gives 2, the spot where it would be inserted.
qsizetype FilledCellsModel::lowerBound(const QString &key) const
{
    return std::lower_bound(m_cells.begin(), m_cells.end(), key,
                            [](const Cell &cell, const QString &wanted) { return cell.key < wanted; }) -
           m_cells.begin();
}

void FilledCellsModel::setCell(const QString &key, const json::Value &value)
{
    const qsizetype at = lowerBound(key);
    const QString text = spreadsheets::cellText(value);
    if (at < m_cells.size() && m_cells[at].key == key) {
        if (m_cells[at].text == text)
            return;
        m_cells[at].text = text;
        // The key is the same, so the coordinate is too and only the text needs redrawing.
        emit dataChanged(index(int(at)), index(int(at)), {TextRole});
        return;
    }
    beginInsertRows({}, int(at), int(at));
    m_cells.insert(at, Cell{key, spreadsheets::cellCoordinate(key), text});
    endInsertRows();
    emit countChanged();
}

void FilledCellsModel::removeCell(const QString &key)
{
    const qsizetype at = lowerBound(key);
    // The lower bound may be a neighbour or the end, so the key is checked before anything is
    // removed; an absent key leaves the list alone.
    if (at >= m_cells.size() || m_cells[at].key != key)
        return;
    beginRemoveRows({}, int(at), int(at));
    m_cells.removeAt(at);
    endRemoveRows();
    emit countChanged();
}

QString FilledCellsModel::keyAt(int row) const
{
    return row >= 0 && row < m_cells.size() ? m_cells[row].key : QString();
}
