#pragma once

// A count before a Russian noun takes one of three forms of the noun: "1 заказ", "2 заказа",
// "5 заказов"; the last two digits decide ("11 заказов", "21 заказ", "112 заказов").

#include <QString>
#include <QStringView>

// The form of the noun after `count`: `one` for 1, 21, 101…; `few` for 2–4, 22–24…; `many` for
// 0, 5–20, 25–30…, 11–14 of every hundred. A negative count takes the form of its magnitude.
QString pluralRu(qint64 count, QStringView one, QStringView few, QStringView many);

// The count and its noun: "21 заказ".
QString countedRu(qint64 count, QStringView one, QStringView few, QStringView many);
