/*
 * Narrows an order list by status, quick filter and search text, keeping the original order. The
 * search index joins the lower-cased text of the orders into one string and remembers where each
 * ends. Positions link the index to the list, so for a non-blank query both must come from the
 * same orders in the same sequence.
 */
#include "orders_filter.h"

#include "orders_display.h"

namespace orders {

QString searchTextOf(const Order &order)
{
    QString text = QString::number(order.number());
    for (const QStringView part : {order.clientName(), order.clientPhone(), order.device(),
                                   order.serialNumber(), order.malfunction()}) {
        // The blank keeps neighbouring fields apart, so number 12 and device "5S" do not match a
        // search for "125".
        text += u' ';
        text += part;
    }
    return text;
}

OrderSearchIndex::OrderSearchIndex(const QList<Order> &orders)
{
    m_ends.reserve(std::size_t(orders.size()));
    for (const Order &order : orders) {
        m_text += searchTextOf(order).toLower();
        // Each end is also the start of the next order's text: lengths 20 and 15 give ends 20 and
        // 35.
        m_ends.push_back(m_text.size());
    }
}

QList<qsizetype> filteredOrderPositions(const QList<Order> &orders, const OrderSearchIndex &index,
                                        const OrderFilter &filter, Instant now)
{
    const QString query = filter.searchText.trimmed().toLower();
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const Order &order = orders[i];
        if (filter.status && order.status() != *filter.status)
            continue;
        // Inside this switch, continue drops the order, while break only leaves the switch and
        // goes on to the text search.
        switch (filter.quick) {
        case QuickFilter::All:
            break;
        case QuickFilter::Overdue:
            if (!isOverdue(order, now))
                continue;
            break;
        case QuickFilter::Active:
            if (!isActiveStatus(order.status()))
                continue;
            break;
        case QuickFilter::Unpaid:
            if (isPaid(order))
                continue;
            break;
        }
        // The whole query must occur as one piece; its words are not searched separately.
        if (!query.isEmpty() && !index.textOf(i).contains(query))
            continue;
        kept.append(i);
    }
    return kept;
}

QList<Order> filteredOrders(const QList<Order> &orders, const OrderFilter &filter, Instant now)
{
    // An empty index is enough for a blank query, because the filter then never calls textOf().
    const OrderSearchIndex index =
        filter.searchText.trimmed().isEmpty() ? OrderSearchIndex() : OrderSearchIndex(orders);
    QList<Order> kept;
    for (const qsizetype position : filteredOrderPositions(orders, index, filter, now))
        kept.append(orders[position]);
    return kept;
}

} // namespace orders
