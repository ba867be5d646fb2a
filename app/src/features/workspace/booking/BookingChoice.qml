import QtQuick
import QtQuick.Controls
import Velmora

// A drop-down in the look of the dialog fields: the label sits on the box's top edge. Space or
// Alt+Down opens the list, the arrows choose.
ComboBox {
    id: choice

    property string label

    font.pixelSize: CrmTheme.textBodyLarge
    font.family: CrmTheme.fontFamily
    // As high as a text field, the box filling it.
    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    Accessible.name: label

    contentItem: Text {
        leftPadding: CrmTheme.fieldPaddingHorizontal
        rightPadding: choice.indicator.width + 4
        text: choice.displayText
        font: choice.font
        color: CrmTheme.onSurface
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: CrmTheme.fieldRadius
        color: CrmTheme.surface
        opacity: choice.enabled ? 1 : 0.6
        border.width: choice.visualFocus ? 2 : 1
        border.color: choice.visualFocus ? CrmTheme.primary : CrmTheme.outline

        Rectangle {
            x: CrmTheme.fieldPaddingHorizontal - 4
            y: -height / 2
            width: choiceLabel.implicitWidth + 8
            height: choiceLabel.implicitHeight
            color: CrmTheme.surface
            visible: choice.label !== ""
            Text {
                id: choiceLabel
                x: 4
                text: choice.label
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textCaption
                color: choice.visualFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
            }
        }
    }
}
