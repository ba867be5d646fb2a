#include "orders_filter.h"

#include "orders_display.h"

#include <QStringMatcher>

namespace orders {

QString searchTextOf(const Order &order)
{
    QString text = QString::number(order.number());
    for (const QStringView part : {order.clientName(), order.clientPhone(), order.device(),
                                   order.serialNumber(), order.malfunction()}) {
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
        m_ends.push_back(m_text.size());
    }
}

std::vector<bool> OrderSearchIndex::matching(const QString &query) const
{
    std::vector<bool> found(m_ends.size(), false);
    if (query.isEmpty() || m_ends.empty())
        return found;
    if (query.size() == 1) {
        // One character matches almost every order early in its text: scan each order's own.
        for (qsizetype i = 0; i < size(); ++i)
            found[std::size_t(i)] = textOf(i).contains(query.front());
        return found;
    }
    const QStringMatcher matcher(query);
    std::size_t order = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = matcher.indexIn(m_text, from);
        if (at < 0)
            break;
        // Matches come in increasing order: move on to the order holding this one.
        while (order < m_ends.size() && m_ends[order] <= at)
            ++order;
        if (order == m_ends.size())
            break;
        if (at + query.size() <= m_ends[order]) {
            found[order] = true;
            // One match is enough: continue with the next order's text.
            from = m_ends[order];
            ++order;
        } else {
            // The match runs into the next order's text: not a match of either.
            from = at + 1;
        }
    }
    return found;
}

QList<qsizetype> filteredOrderPositions(const QList<Order> &orders, const OrderSearchIndex &index,
                                        const OrderFilter &filter, Instant now)
{
    const QString query = filter.searchText.trimmed().toLower();
    const std::vector<bool> matches = index.matching(query);
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const Order &order = orders[i];
        if (filter.status && order.status() != *filter.status)
            continue;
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
        if (!query.isEmpty() && (std::size_t(i) >= matches.size() || !matches[std::size_t(i)]))
            continue;
        kept.append(i);
    }
    return kept;
}

QList<Order> filteredOrders(const QList<Order> &orders, const OrderFilter &filter, Instant now)
{
    const OrderSearchIndex index =
        filter.searchText.trimmed().isEmpty() ? OrderSearchIndex() : OrderSearchIndex(orders);
    QList<Order> kept;
    for (const qsizetype position : filteredOrderPositions(orders, index, filter, now))
        kept.append(orders[position]);
    return kept;
}

} // namespace orders
