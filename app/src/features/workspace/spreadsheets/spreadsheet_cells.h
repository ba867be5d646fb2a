#pragma once

// Cells of a sheet: the stored key "row:column" (zero-based, decimal) and the letter-and-number
// form the user reads and types (A1, B7, AA10).

#include "json.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace spreadsheets {

struct CellPosition {
    // Zero-based. A run of letters or digits too long for 64 bits reads as the largest value,
    // which lies beyond every sheet.
    qint64 row = 0;
    qint64 column = 0;

    bool operator==(const CellPosition &) const = default;
};

// "0:0" gives A1, "9:27" gives AB10, "0:702" gives AAA1. A key that is not two whole numbers
// ≥ 0 separated by one ":" comes back unchanged.
QString cellCoordinate(QStringView key);

// The trimmed text must be Latin letters of either case followed by a row number without a
// leading zero: "b7" gives row 6, column 1. Anything else gives nothing.
std::optional<CellPosition> parseCellCoordinate(QStringView text);

// The stored key of a cell: "row:column".
QString cellKey(CellPosition position);

// A cell's value as the editor shows it: a text as it is; other JSON values, which other clients
// may write, in their JSON form; null as nothing.
QString cellText(const json::Value &value);

} // namespace spreadsheets
