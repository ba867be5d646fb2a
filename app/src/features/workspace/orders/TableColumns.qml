pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// Column widths of the orders table: fixed columns, and the client column takes what is left.
QtObject {
    property real tableWidth: 1120
    readonly property real padding: CrmTheme.spacing16
    readonly property var fixed: [80, 95, 130, 95, 0, 190, 120, 120, 110]
    readonly property real client: Math.max(140, tableWidth - 2 * padding - 940)

    function width(column) {
        return column === 4 ? client : fixed[column];
    }
    function x(column) {
        let left = padding;
        for (let i = 0; i < column; ++i)
            left += width(i);
        return left;
    }
}
