#pragma once

// Which orders the dashboard lists: the status filter, the search text and the quick filter.

#include "domain/date_time.h"
#include "domain/order.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace orders {

// In the order the chips show them.
enum class QuickFilter { All, Overdue, Active, Unpaid };

// The lower-case search text of every order of one list, built once so that each keystroke only
// scans: number, client name, phone, device, serial number and malfunction joined by spaces.
class OrderSearchIndex {
public:
    OrderSearchIndex() = default;
    explicit OrderSearchIndex(const QList<Order> &orders);

    qsizetype size() const { return qsizetype(m_ends.size()); }
    // For every order, whether its text contains `query` (already trimmed and lower-cased).
    // One pass over all texts with a skipping matcher, instead of a scan per order.
    std::vector<bool> matching(const QString &query) const;

    QStringView textOf(qsizetype index) const
    {
        const qsizetype begin = index == 0 ? 0 : m_ends[std::size_t(index - 1)];
        return QStringView(m_text).mid(begin, m_ends[std::size_t(index)] - begin);
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

// The text an order is searched in, before lower-casing.
QString searchTextOf(const Order &order);

struct OrderFilter {
    QString searchText; // as typed; trimmed and lower-cased here
    std::optional<QString> status;
    QuickFilter quick = QuickFilter::All;
};

// Positions in `orders` of the orders the filter keeps, in the list's order. `index` must have
// been built from the same list.
QList<qsizetype> filteredOrderPositions(const QList<Order> &orders, const OrderSearchIndex &index,
                                        const OrderFilter &filter, Instant now);

// The same as orders, for callers that have no index at hand.
QList<Order> filteredOrders(const QList<Order> &orders, const OrderFilter &filter, Instant now);

} // namespace orders
