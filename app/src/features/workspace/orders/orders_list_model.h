#pragma once

#include "domain/order.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

#include <vector>

// The orders the dashboard lists, as rows for the table and the cards. Rows are computed when a
// view asks for them, so only what is on screen costs anything.
class OrdersListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the workspace screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NumberRole,
        StatusRole,
        StatusLabelRole,
        ClientNameRole,
        ClientPhoneRole,
        ClientNameOrFallbackRole,
        ClientPhoneOrFallbackRole,
        DeviceRole,
        MalfunctionRole,
        TechnicianRole,
        CreatedRole,
        DeadlineRole,
        OverdueRole,
        TotalRole,
        PaidRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows with a reset (a new filter); `now` decides which deadlines show as
    // overdue.
    void setOrders(QList<Order> orders, Instant now);
    // How the rows move from one list of orders to another, matched by id: runs of rows removed
    // and inserted, and runs of kept rows whose record changed. Worked out apart from the model,
    // so that a large list can be compared away from the UI thread.
    struct RowChanges {
        struct Run {
            qsizetype first;
            qsizetype last;
        };
        // Ids repeat, or the kept orders changed their order: only a reset says that.
        bool reset = false;
        std::vector<Run> removed;  // positions in the old list, last run first
        std::vector<Run> inserted; // positions in the new list, first run first
        std::vector<Run> changed;  // positions in the new list
    };
    static RowChanges planRows(const QList<Order> &before, const QList<Order> &after);

    // Moves to `orders` by rows: removes the orders that are gone, inserts the new ones and
    // reports the changed ones, matched by id, so views keep their scroll position and current
    // row. Falls back to a reset when ids repeat or the kept orders changed their order.
    void updateOrders(QList<Order> orders, Instant now);
    // The same with the changes worked out beforehand by planRows from the rows shown now to
    // `orders`. Returns the rows it replaced, for the caller to let go of where it suits it.
    QList<Order> applyRows(QList<Order> orders, const RowChanges &changes, Instant now);
    // Another current time: only the overdue flags change.
    void setNow(Instant now);
    const QList<Order> &orders() const { return m_orders; }
    // The order of a row, for the open handler.
    const Order *orderAt(int row) const;

signals:
    void countChanged();

private:
    QList<Order> m_orders;
    Instant m_now{};
};
