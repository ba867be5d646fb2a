/*
 * Turns typed rouble text into whole kopecks and kopecks back into text. Input passes a grammar
 * check that also copies it to ASCII, then std::from_chars, then scaling and rounding with a range
 * check; a failure at any step comes back as an empty optional. The formatters work on integers
 * alone, so no rounding enters on the way out.
 */
#include "money.h"

#include <QVarLengthArray>
#include <QtNumeric>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// A double holds 2^63 exactly but not the largest qint64, so range checks use it as an exclusive
// upper bound.
constexpr double int64Bound = 9223372036854775808.0; // 2^63

// ASCII digits only; this is what lets scanDecimal narrow its accepted text to char without loss.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The grammar of a decimal number; on success `ascii` holds the text without its sign, in the
// form std::from_chars reads, and `exponentAt` the position of "e" (or the size when none).
bool scanDecimal(QStringView text, bool &negative, QVarLengthArray<char, 64> &ascii, qsizetype &exponentAt)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The copy starts after the sign because std::from_chars refuses a leading "+"; parseDecimal
    // applies the sign at the end.
    const qsizetype start = i;
    qsizetype mantissaDigits = 0;
    while (i < n && isDigit(text[i].unicode())) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i].unicode())) {
            ++i;
            ++mantissaDigits;
        }
    }
    // "5." and ".5" pass, while "." and a lone sign stop here.
    if (mantissaDigits == 0)
        return false;
    exponentAt = i - start;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        // An "e" must be followed by a digit, so "1e" and "1e+" are refused.
        if (i == n || !isDigit(text[i].unicode()))
            return false;
        while (i < n && isDigit(text[i].unicode()))
            ++i;
    }
    if (i != n)
        return false;
    ascii.clear();
    for (qsizetype k = start; k < n; ++k)
        ascii.append(char(text[k].unicode()));
    return true;
}

// Whether a number that std::from_chars found out of range is too large (rather than too
// small): the position of its first significant digit plus its exponent.
bool overflows(const char *ascii, qsizetype size, qsizetype exponentAt)
{
    // Becomes the power of ten just above the first significant digit: 3 for "123", -2 for
    // "0.001".
    qint64 magnitude = 0;
    bool seenPoint = false;
    bool found = false;
    for (qsizetype i = 0; i < exponentAt && !found; ++i) {
        if (ascii[i] == '.') {
            seenPoint = true;
        } else if (ascii[i] != '0') {
            found = true;
        } else if (seenPoint) {
            --magnitude;
        }
    }
    if (!found)
        return false; // all zeros: no overflow whatever the exponent
    if (!seenPoint) {
        for (qsizetype i = 0; i < exponentAt && ascii[i] != '.'; ++i)
            ++magnitude;
    }
    qint64 exponent = 0;
    bool negativeExponent = false;
    for (qsizetype i = exponentAt + 1; i < size; ++i) {
        // The cap keeps a very long exponent from overflowing qint64 and still outweighs the
        // digits of any realistic text.
        if (ascii[i] == '-')
            negativeExponent = true;
        else if (ascii[i] != '+')
            exponent = std::min<qint64>(exponent * 10 + (ascii[i] - '0'), qint64(1) << 40);
    }
    // "1e400" gives 1 + 400, too large; "0.001e-400" gives -2 - 400, too small.
    return magnitude + (negativeExponent ? -exponent : exponent) > 0;
}

std::optional<double> parseDecimal(QStringView text)
{
    bool negative = false;
    QVarLengthArray<char, 64> ascii;
    qsizetype exponentAt = 0;
    if (!scanDecimal(text, negative, ascii, exponentAt))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // std::from_chars reports too large and too small with this same code and leaves value
    // unchanged, so the text itself has to decide.
    if (result.ec == std::errc::result_out_of_range) {
        if (overflows(ascii.data(), ascii.size(), exponentAt))
            return std::nullopt;
        value = 0; // below the smallest double: zero, as any reader rounds it
    } else if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseRoubles(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // Text without a comma is parsed in place, with no copy. "1,234.5" turns into "1.234.5" and is
    // refused for its second point.
    if (!trimmed.contains(u','))
        return parseDecimal(trimmed);
    QString dotted = trimmed.toString();
    dotted.replace(u',', u'.');
    return parseDecimal(dotted);
}

QString kopecksToDecimalText(qint64 kopecks)
{
    // Negating in unsigned arithmetic also works for the smallest qint64, which has no positive
    // counterpart.
    const quint64 magnitude = kopecks < 0 ? 0 - quint64(kopecks) : quint64(kopecks);
    const quint64 fraction = magnitude % 100;
    // The sign comes from the input, since the rouble part may be zero: -5 gives "-0.05".
    QString text = kopecks < 0 ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 100);
    text += u'.';
    text += QChar(u'0' + char16_t(fraction / 10));
    text += QChar(u'0' + char16_t(fraction % 10));
    return text;
}

bool isDecimalText(QStringView text)
{
    QString dotted = text.trimmed().toString();
    dotted.replace(u',', u'.');
    bool negative = false;
    QVarLengthArray<char, 64> ascii;
    qsizetype exponentAt = 0;
    return scanDecimal(dotted, negative, ascii, exponentAt);
}

std::optional<double> parseCsvRoubles(QStringView text)
{
    QString cell = text.toString();
    // Removes plain spaces wherever they stand, so "1 500,50" reaches parseRoubles as "1500,50".
    cell.remove(u' ');
    return parseRoubles(cell);
}

std::optional<qint64> roublesToKopecks(double roubles)
{
    const double kopecks = std::round(roubles * 100.0);
    // Written as a negated range so that NaN, which fails both comparisons, is refused before the
    // cast.
    if (!(kopecks >= -int64Bound && kopecks < int64Bound))
        return std::nullopt;
    return qint64(kopecks);
}

std::optional<qint64> kopecksFromRoubles(QStringView text)
{
    const std::optional<double> roubles = parseRoubles(text);
    return roubles ? roublesToKopecks(*roubles) : std::nullopt;
}

std::optional<qint64> kopecksFromCsvRoubles(QStringView text)
{
    const std::optional<double> roubles = parseCsvRoubles(text);
    return roubles ? roublesToKopecks(*roubles) : std::nullopt;
}

std::optional<qint64> itemLineKopecks(const json::Value &quantity, qint64 priceKopecks)
{
    if (quantity.isInt()) {
        qint64 product = 0;
        // Integer multiplication keeps products above 2^53 exact, and qMulOverflow returns true
        // when the result does not fit.
        if (qMulOverflow(qint64(quantity.toInt()), priceKopecks, &product))
            return std::nullopt;
        return product;
    }
    if (!quantity.isDouble())
        return std::nullopt;
    // A quantity of 1.5 at 333 kopecks gives 499.5, rounded to 500.
    const double product = std::round(quantity.toDouble() * double(priceKopecks));
    if (!(product >= -int64Bound && product < int64Bound))
        return std::nullopt;
    return qint64(product);
}

QString formatMoney(qint64 kopecks)
{
    const bool negative = kopecks < 0;
    // Negative amounts never reach the screens; they keep their sign in front of the roubles.
    const quint64 magnitude = negative ? quint64(0) - quint64(kopecks) : quint64(kopecks);
    const QString digits = QString::number(magnitude / 100);
    QString roubles;
    roubles.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: in "1234567" before
        // "2" and "5". The i > 0 test keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            roubles += u' ';
        roubles += digits[i];
    }
    // Added after grouping, so the sign does not count as a digit.
    if (negative)
        roubles.prepend(u'-');
    const quint64 cents = magnitude % 100;
    if (cents == 0)
        return roubles + QStringLiteral(" ₽");
    // The padding keeps 5 kopecks as ",05" rather than ",5".
    return roubles + u',' + (cents < 10 ? QStringLiteral("0") : QString()) + QString::number(cents) +
           QStringLiteral(" ₽");
}
