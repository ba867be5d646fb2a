pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The card shape of the theme: surface colour, faint outline, no elevation.
Rectangle {
    color: CrmTheme.surface
    radius: CrmTheme.cardRadius
    border.width: CrmTheme.cardBorderWidth
    border.color: CrmTheme.outline
}
