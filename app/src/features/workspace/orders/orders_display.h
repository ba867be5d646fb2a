#pragma once

// How the workspace screen shows orders: money, dates, statuses, deadlines. Shared by the
// dashboard, the order dialogs, the CSV export and the section overviews.

#include "domain/date_time.h"
#include "domain/money.h"
#include "domain/order.h"
#include "domain/order_status.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringView>

#include <array>
#include <utility>

namespace orders {

// The label of a known status, else the code itself.
QString statusLabel(QStringView status);
bool isActiveStatus(QStringView status);
// Paid when the paid amount reaches the order's total.
bool isPaid(const Order &order);

// day.month.year in local time: "05.03.2025".
QString formatDate(Instant moment);
// At least two digits, padded with "0".
QString two(qint64 number);
// The text itself (untrimmed) unless it is blank, else "Не указан".
QString fallback(QStringView text);
// A deadline strictly before now, on an order that is not ready, completed or cancelled.
bool isOverdue(const Order &order, Instant now);

// (background, text) of a status badge in the light or the dark theme; the views read them
// from CrmTheme, which follows the theme on screen.
std::pair<QColor, QColor> statusPalette(QStringView status, bool dark);

} // namespace orders

// The display functions for the views.
class OrdersDisplay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString formatMoney(qint64 kopecks) { return ::formatMoney(kopecks); }
    Q_INVOKABLE static QString statusLabel(const QString &status) { return orders::statusLabel(status); }
    // The codes and labels of the status drop-downs, in their fixed order.
    Q_INVOKABLE static QStringList statusCodes();
    Q_INVOKABLE static QStringList statusLabelList();
};
