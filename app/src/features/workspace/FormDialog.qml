import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The frame of the workspace dialogs: a title, a form that scrolls when the window is short, and
// the actions. Enter in a one-line field or the confirm button emits `confirmed`; Escape, a tap
// outside and the cancel button close it without a result. The first field takes the focus.
Dialog {
    id: dialog

    // The request's inputs, for the dialog's C++ state.
    property var inputs
    property real formWidth: 620
    property string confirmText
    property string confirmIcon: "save"
    property bool showConfirm: true
    property string cancelText: "Отмена"
    // Off for a dialog whose fields give Enter a meaning of their own.
    property bool confirmOnEnter: true
    default property alias fields: form.data

    // The dialog's record, handed to the router.
    signal finished(var result)
    signal confirmed

    // Checks every field, so that each shows its own message; true when all pass.
    // The first failing field takes the focus and scrolls into view.
    function validateFields() {
        let firstInvalid = null;
        for (const child of _fieldsOf(form)) {
            if (!child.validate() && !firstInvalid)
                firstInvalid = child;
        }
        if (firstInvalid) {
            const y = firstInvalid.mapToItem(form, 0, 0).y + form.y;
            if (y < scroller.contentY || y + firstInvalid.height > scroller.contentY + scroller.height)
                scroller.contentY = Math.max(0, Math.min(y - 12, scroller.contentHeight - scroller.height));
            firstInvalid.input.forceActiveFocus(Qt.OtherFocusReason);
        }
        return firstInvalid === null;
    }

    function _fieldsOf(item) {
        let found = [];
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child instanceof DialogField)
                found.push(child);
            else
                found = found.concat(_fieldsOf(child));
        }
        return found;
    }

    function _focusFirst() {
        // A user who already clicked into a field while the dialog was opening keeps that field.
        for (let item = form.Window.activeFocusItem; item; item = item.parent) {
            if (item === form)
                return;
        }
        const next = form.nextItemInFocusChain(true);
        if (next && dialog.contentItem.contains(dialog.contentItem.mapFromItem(next, 0, 0)))
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: CrmScrim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(formWidth + leftPadding + rightPadding, (parent ? parent.width : formWidth) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)
    padding: 24
    topPadding: 20
    font.family: CrmTheme.fontFamily

    onOpened: _focusFirst()

    background: Rectangle {
        color: CrmTheme.surface
        radius: 16
        border.width: 1
        border.color: CrmTheme.outline

        CrmShadow {
            z: -1
            anchors.fill: parent
            radius: 16
            blur: 48
            offsetY: 16
            color: CrmTheme.dialogShadow
        }
    }

    header: Label {
        objectName: "dialogTitle"
        text: dialog.title
        leftPadding: dialog.leftPadding
        rightPadding: dialog.rightPadding
        topPadding: 22
        bottomPadding: 4
        font.pixelSize: 20
        font.bold: true
        color: CrmTheme.onSurface
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
    }

    contentItem: Flickable {
        id: scroller
        implicitWidth: dialog.formWidth
        implicitHeight: form.implicitHeight + 16
        contentWidth: width
        contentHeight: form.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            y: 10
            width: scroller.width
            spacing: 16
        }
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 36
        RowLayout {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: dialog.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -4
            spacing: 8

            CrmTextButton {
                objectName: "cancelButton"
                text: dialog.cancelText
                font.pixelSize: CrmTheme.textBodyLarge
                onClicked: dialog.close()
            }
            CrmButton {
                objectName: "confirmButton"
                visible: dialog.showConfirm
                text: dialog.confirmText
                iconName: dialog.confirmIcon
                onClicked: dialog.confirmed()
            }
        }
    }

    // Ctrl+Enter confirms from anywhere, multi-line fields included.
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: dialog.opened && dialog.showConfirm
        onActivated: dialog.confirmed()
    }

    // Enter in a one-line field confirms; multi-line fields keep Enter for new lines.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened && dialog.showConfirm && dialog.confirmOnEnter && !(scroller.Window.activeFocusItem instanceof TextEdit)
        onActivated: dialog.confirmed()
    }
}
