import QtQuick
import QtQuick.Controls
import Velmora

// A labelled drop-down of the payment dialog, drawn like the dialog's text fields: the label sits
// on the box's top edge. The choice itself lives in the dialog's state: `chosen` is its index and
// `choose` reports the user's pick, by mouse or by the arrow keys. A list model names its
// texts by the role "label" (set textRole).
ComboBox {
    id: control

    property string label
    property int chosen: 0

    signal choose(int index)

    currentIndex: chosen
    onActivated: index => control.choose(index)
    font.pixelSize: CrmTheme.textBodyLarge
    font.family: CrmTheme.fontFamily
    // The same box as a text field's: the style's insets would draw it shorter.
    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    topPadding: 0
    bottomPadding: 0
    Accessible.name: label
    // A long list (every order) scrolls in a box of a few items rather than covering the window.
    popup.height: Math.min(popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding, 360)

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
            width: choiceLabel.implicitWidth + 8
            height: choiceLabel.implicitHeight
            color: CrmTheme.surface
            Text {
                id: choiceLabel
                x: 4
                text: control.label
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textCaption
                color: control.activeFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
            }
        }
    }
}
