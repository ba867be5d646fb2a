pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The labelled drop-down of every dialog, drawn like DialogField: the label sits on the box's top
// edge and the box is as tall as a text field. Space or Alt+Down opens the list; the arrows choose
// without opening it; a choice by mouse or keyboard emits `activated`. A list model names its
// texts by a role (set textRole).
ComboBox {
    id: choice

    property string label
    // Shown while no entry is chosen, such as a stored value the list does not offer.
    property string fallbackText

    font.pixelSize: CrmTheme.textBodyLarge
    font.family: CrmTheme.fontFamily
    // The style's insets would draw a shorter box than a text field's.
    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    topPadding: 0
    bottomPadding: 0
    activeFocusOnTab: true
    Accessible.name: label
    displayText: currentIndex < 0 ? fallbackText : currentText
    // A long list (every order) scrolls in a box of a few items rather than covering the window.
    popup.height: Math.min(popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding, 360)

    contentItem: Text {
        leftPadding: CrmTheme.fieldPaddingHorizontal
        rightPadding: choice.indicator.width + CrmTheme.spacing4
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
            visible: choice.label !== ""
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
