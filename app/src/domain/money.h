#pragma once

// Money is whole kopecks everywhere; amounts are typed in roubles.

#include "json.h"

#include <QString>
#include <QStringView>

#include <optional>

// An amount in roubles as typed: trimmed, every "," read as ".", then a decimal number (optional
// sign, digits with an optional point, optional exponent). Nothing when the text is not such a
// number or its value is not finite.
std::optional<double> parseRoubles(QStringView text);

// Whether the text, trimmed and with "," read as ".", has the form of a decimal number, whatever
// its value: "1e400" has it (and parseRoubles refuses its value), "100 ₽" has not.
bool isDecimalText(QStringView text);

// The same for a cell of an imported CSV, which may group digits with spaces ("1 500,50").
std::optional<double> parseCsvRoubles(QStringView text);

// roubles × 100 in double precision, rounded to the nearest integer, halves away from zero
// (so 1.005 gives 100: the product is just below 100.5). Nothing when the result does not fit
// 64 bits or the amount is not finite.
std::optional<qint64> roublesToKopecks(double roubles);

// The two steps together: nothing when the text is not a number or the kopecks do not fit.
// Records take 0 for nothing; form checks refuse it (and refuse a negative result).
std::optional<qint64> kopecksFromRoubles(QStringView text);
std::optional<qint64> kopecksFromCsvRoubles(QStringView text);

// Kopecks as roubles with exactly two decimals and a point, no grouping: 150050 gives "1500.50",
// 0 gives "0.00". Exact for every 64-bit count.
QString kopecksToDecimalText(qint64 kopecks);

// One line of an order's items: quantity × priceKopecks rounded to the nearest integer, halves
// away from zero. An integral quantity multiplies exactly; a fractional one in double precision.
// Nothing when quantity is not a number or the result does not fit 64 bits.
std::optional<qint64> itemLineKopecks(const json::Value &quantity, qint64 priceKopecks);

// "1 234 567,89 ₽"; whole roubles drop the kopecks: "1 000 ₽".
QString formatMoney(qint64 kopecks);
