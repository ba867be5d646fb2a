/*
 * Looks up a status code by exact, case-sensitive match.
 */
#include "order_status.h"

#include <algorithm>

const OrderStatus *findOrderStatus(QStringView code)
{
    const auto found = std::find_if(orderStatuses.begin(), orderStatuses.end(),
                                    [code](const OrderStatus &status) { return status.code == code; });
    // Points into the constant table, so the caller never frees it.
    return found == orderStatuses.end() ? nullptr : &*found;
}

bool isOrderStatusCode(QStringView status)
{
    return findOrderStatus(status) != nullptr;
}
