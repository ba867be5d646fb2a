pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velmora

// A choice chip: the soft chip fill, a faint outline and a small semi-bold label. Selected chips
// take the primary container colour.
T.Button {
    id: control

    property bool selected: false

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    leftPadding: CrmTheme.spacing12
    rightPadding: CrmTheme.spacing12
    focusPolicy: Qt.StrongFocus
    font.family: CrmTheme.fontFamily
    font.capitalization: Font.MixedCase
    font.pixelSize: CrmTheme.chipLabelSize
    font.weight: CrmTheme.chipLabelWeight
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.selected ? CrmTheme.onPrimaryContainer : CrmTheme.onSurfaceVariant
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        radius: CrmTheme.chipRadius
        color: control.selected ? CrmTheme.primaryContainer : CrmTheme.chipBackground
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus || control.selected ? CrmTheme.primary : CrmTheme.outline
    }
}
