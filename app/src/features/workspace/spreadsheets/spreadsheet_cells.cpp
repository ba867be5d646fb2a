/*
 * Converts between stored cell keys, which count row and column from 0, and coordinates, which
 * name the column in letters and count rows from 1; it also renders cell values as text. A key
 * that does not parse is shown as it is, while a coordinate that does not parse gives nothing.
 */
#include "spreadsheet_cells.h"

#include <limits>

namespace spreadsheets {

namespace {

constexpr qint64 largest = std::numeric_limits<qint64>::max();

bool isLatinLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits only, fitting 64 bits; anything else gives nothing.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, as signed overflow is undefined. At 922337203685477580 a
        // further 7 gives exactly the largest value and passes, while an 8 is refused.
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

QString cellCoordinate(QStringView key)
{
    const qsizetype colon = key.indexOf(u':');
    if (colon < 0 || key.indexOf(u':', colon + 1) >= 0)
        return key.toString();
    const std::optional<qint64> row = wholeNumber(key.first(colon));
    const std::optional<qint64> column = wholeNumber(key.sliced(colon + 1));
    if (!row || !column)
        return key.toString();
    // Unsigned, so that the largest column and row still have a successor.
    QString letters;
    // Letters have no zero digit, hence the n - 1 in each round: column 27 starts as n = 28 and
    // gives B, then n = 1 gives A, so "6:27" becomes "AB7".
    for (quint64 n = quint64(*column) + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + int((n - 1) % 26)));
    return letters + QString::number(quint64(*row) + 1);
}

std::optional<CellPosition> parseCellCoordinate(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    qsizetype letters = 0;
    while (letters < trimmed.size() && isLatinLetter(trimmed[letters]))
        ++letters;
    const QStringView digits = trimmed.sliced(letters);
    // Rows start at 1, so a leading zero is refused: neither "A0" nor "A01" is a coordinate.
    if (letters == 0 || digits.isEmpty() || digits.front() == u'0')
        return std::nullopt;
    for (const QChar c : digits) {
        if (!isDigit(c))
            return std::nullopt;
    }
    qint64 column = 0;
    for (qsizetype i = 0; i < letters; ++i) {
        // The code before 'A' is 64, so A counts 1 and Z 26; "AB" gives 1 * 26 + 2 = 28, returned
        // as column 27.
        const int letter = trimmed[i].toUpper().unicode() - 64;
        column = column > (largest - letter) / 26 ? largest : column * 26 + letter;
    }
    const qint64 row = wholeNumber(digits).value_or(largest);
    // The largest value stays the largest: it only has to stay out of every sheet.
    return CellPosition{row == largest ? row : row - 1, column == largest ? column : column - 1};
}

QString cellKey(CellPosition position)
{
    return QString::number(position.row) + u':' + QString::number(position.column);
}

QString cellText(const json::Value &value)
{
    // A string is returned bare, since serializing it would add JSON quotes.
    if (value.isString())
        return value.toString();
    if (value.isNull())
        return QString();
    try {
        return QString::fromUtf8(json::serialize(value));
    } catch (const json::WriteError &) {
        return QString();
    }
}

} // namespace spreadsheets
