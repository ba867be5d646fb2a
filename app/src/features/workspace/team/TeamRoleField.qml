import QtQuick
import QtQuick.Controls
import Velmora

// "Роль *": the drop-down of the offered roles, outlined like the dialog fields with its label on
// the box's top edge. Up and Down change the role without opening the list. A role outside the
// choice shows as `fallbackText` until another is chosen.
ComboBox {
    id: control

    property string label: "Роль *"
    property string fallbackText

    displayText: currentIndex < 0 ? fallbackText : currentText
    font.pixelSize: CrmTheme.textBodyLarge
    font.family: CrmTheme.fontFamily
    implicitHeight: 48
    Accessible.name: label

    contentItem: Text {
        leftPadding: CrmTheme.fieldPaddingHorizontal
        rightPadding: control.indicator.width + 4
        text: control.displayText
        font: control.font
        color: CrmTheme.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: CrmTheme.fieldRadius
        color: CrmTheme.surface
        opacity: control.enabled ? 1 : 0.6
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? CrmTheme.primary : CrmTheme.outline

        Rectangle {
            x: CrmTheme.fieldPaddingHorizontal - 4
            y: -height / 2
            width: roleLabel.implicitWidth + 8
            height: roleLabel.implicitHeight
            color: CrmTheme.surface
            Text {
                id: roleLabel
                x: 4
                text: control.label
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textCaption
                color: control.activeFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
            }
        }
    }
}
