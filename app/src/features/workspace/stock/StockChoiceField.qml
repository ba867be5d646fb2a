import QtQuick
import QtQuick.Controls
import Velmora

// A labelled drop-down of the stock dialogs, drawn like their text fields: the label sits on the
// box's top edge. Choosing an entry, by mouse or with the arrow keys, emits `activated`.
ComboBox {
    id: choice

    property string label

    font.pixelSize: CrmTheme.textBodyLarge
    font.family: CrmTheme.fontFamily
    // As tall as the text fields: the style's insets would draw a thinner box.
    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    activeFocusOnTab: true
    Accessible.name: label
    displayText: currentIndex < 0 ? "" : currentText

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
        border.width: choice.activeFocus ? 2 : 1
        border.color: choice.activeFocus ? CrmTheme.primary : CrmTheme.outline

        Rectangle {
            x: CrmTheme.fieldPaddingHorizontal - 4
            y: -height / 2
            width: choiceLabel.implicitWidth + 8
            height: choiceLabel.implicitHeight
            color: CrmTheme.surface
            Text {
                id: choiceLabel
                x: 4
                text: choice.label
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textCaption
                color: choice.activeFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
            }
        }
    }
}
