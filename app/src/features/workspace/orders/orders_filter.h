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
//
// The text is kept one byte per character: ASCII as it is, the Cyrillic letters in one byte
// each, and any other character as one byte that no query of ASCII and Cyrillic holds. Such a
// query (nearly every one) is searched in these bytes, with the same matches as in the text and
// half the memory to pass over. The orders whose text holds other characters also keep it as it
// is, for the queries that hold such characters too.
class OrderSearchIndex {
public:
    OrderSearchIndex() = default;
    explicit OrderSearchIndex(const QList<Order> &orders);

    qsizetype size() const { return m_ends.size(); }
    // For every order, whether its text contains `query` (already trimmed and lower-cased).
    // One pass over all texts, instead of a search per order.
    std::vector<bool> matching(const QString &query) const;

private:
    // All implicitly shared: an index is built once, away from the UI thread, and then only
    // copied and read.
    QByteArray m_bytes;
    QList<qsizetype> m_ends;
    QList<qsizetype> m_others; // positions of the orders whose text is kept as it is too
    QString m_otherText;
    QList<qsizetype> m_otherEnds;
};

// The text an order is searched in, before lower-casing.
QString searchTextOf(const Order &order);

struct OrderFilter {
    QString searchText; // as typed; trimmed and lower-cased here
    std::optional<QString> status;
    QuickFilter quick = QuickFilter::All;

    bool operator==(const OrderFilter &) const = default;
};

// Positions in `orders` of the orders the filter keeps, in the list's order. `index` must have
// been built from the same list.
QList<qsizetype> filteredOrderPositions(const QList<Order> &orders, const OrderSearchIndex &index,
                                        const OrderFilter &filter, Instant now);

// The same as orders, for callers that have no index at hand.
QList<Order> filteredOrders(const QList<Order> &orders, const OrderFilter &filter, Instant now);

} // namespace orders
