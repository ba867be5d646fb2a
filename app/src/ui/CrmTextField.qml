pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Velmora

// The theme's text field: a rounded box filled with the surface colour, outlined faintly when
// idle and in the primary colour when focused. An optional `label` sits inside the empty box and
// floats onto its top edge once the field has focus or text; `errorText` turns the outline red and
// shows under the box. `trailing` (for example an icon button) sits at the box's right end.
T.TextField {
    id: control

    property string label
    property string errorText
    property string leadingIcon
    property Item trailing: null
    // What kind of text the field holds ("name", "email", "password", "newPassword"); desktop
    // platforms have no autofill service, so it becomes the matching input method hints.
    property string autofillHint

    signal submitted

    readonly property bool hasError: errorText !== ""
    readonly property bool labelFloats: activeFocus || length > 0 || preeditText !== ""
    property real boxHeight: 44
    readonly property real errorAreaHeight: hasError ? errorLine.implicitHeight + 6 : 0

    implicitWidth: 240
    implicitHeight: boxHeight + errorAreaHeight
    leftPadding: CrmTheme.fieldPaddingHorizontal + (leadingIcon !== "" ? CrmTheme.spacing28 : 0)
    rightPadding: CrmTheme.fieldPaddingHorizontal + (trailing ? trailing.width + CrmTheme.spacing2 : 0)
    topPadding: CrmTheme.fieldPaddingVertical
    bottomPadding: CrmTheme.fieldPaddingVertical + errorAreaHeight
    verticalAlignment: TextInput.AlignVCenter

    color: CrmTheme.onSurface
    selectionColor: Qt.alpha(CrmTheme.primary, 0.35)
    selectedTextColor: CrmTheme.onSurface
    placeholderTextColor: CrmContextColors.crmMuted
    font.family: CrmTheme.fontFamily
    font.pixelSize: CrmTheme.textBodyLarge
    selectByMouse: true
    activeFocusOnTab: true
    inputMethodHints: {
        switch (autofillHint) {
        case "email":
            return Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText;
        case "password":
        case "newPassword":
            return Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText;
        default:
            return Qt.ImhNone;
        }
    }

    Accessible.name: label !== "" ? label : placeholderText
    Accessible.description: errorText

    onAccepted: submitted()
    // Above the text, not in the background: the background lies under the input, which would
    // take the trailing button's clicks.
    onTrailingChanged: {
        if (trailing) {
            trailing.parent = control;
            trailing.anchors.right = control.right;
            trailing.anchors.rightMargin = 4;
            trailing.y = Qt.binding(() => (control.boxHeight - trailing.height) / 2);
        }
    }

    cursorDelegate: Rectangle {
        width: 1.5
        color: CrmTheme.primary
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd

        SequentialAnimation on opacity {
            running: control.activeFocus
            loops: Animation.Infinite
            PropertyAction { value: 1 }
            PauseAnimation { duration: 530 }
            PropertyAction { value: 0 }
            PauseAnimation { duration: 530 }
        }
    }

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.boxHeight - 2 * control.topPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: control.length === 0 && control.preeditText === "" && (control.label === "" || control.labelFloats)
    }

    background: Item {
        implicitWidth: 240
        implicitHeight: control.boxHeight

        Rectangle {
            id: box
            width: parent.width
            height: control.boxHeight
            radius: CrmTheme.fieldRadius
            color: CrmTheme.surface
            border.width: control.activeFocus ? 2 : 1
            border.color: control.hasError ? CrmTheme.error
                        : control.activeFocus ? CrmTheme.primary
                        : control.hovered ? Qt.alpha(CrmTheme.onSurface, 0.22) : CrmTheme.outline
            opacity: control.enabled ? 1 : 0.6
        }

        // The floating label: inside the box while the field is empty and idle, on its top edge
        // (over a patch of the surface colour that breaks the outline) once it floats.
        Rectangle {
            id: labelPatch
            visible: control.label !== ""
            x: CrmTheme.fieldPaddingHorizontal - 4
            y: control.labelFloats ? -height / 2 : (control.boxHeight - height) / 2
            width: floatingLabel.implicitWidth + 8
            height: floatingLabel.implicitHeight
            color: control.labelFloats ? CrmTheme.surface : "transparent"

            Behavior on y {
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }

            Text {
                id: floatingLabel
                x: 4
                text: control.label
                font.family: CrmTheme.fontFamily
                font.pixelSize: control.labelFloats ? CrmTheme.textCaption : CrmTheme.fieldLabelSize
                color: control.hasError ? CrmTheme.error
                     : control.activeFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
            }
        }

        CrmIcon {
            visible: control.leadingIcon !== ""
            x: CrmTheme.fieldPaddingHorizontal - 2
            y: (control.boxHeight - height) / 2
            icon: control.leadingIcon
            size: 20
            color: CrmContextColors.crmMuted
        }

        Text {
            id: errorLine
            y: control.boxHeight + 5
            x: CrmTheme.fieldPaddingHorizontal
            width: parent.width - 2 * CrmTheme.fieldPaddingHorizontal
            visible: control.hasError
            text: control.errorText
            wrapMode: Text.Wrap
            font.family: CrmTheme.fontFamily
            font.pixelSize: CrmTheme.textCaption
            color: CrmTheme.error
        }
    }
}
