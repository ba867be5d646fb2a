pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// The frame of the workspace dialogs: a title, a form that scrolls when the window is short, and
// the actions. Enter in a one-line field or the confirm button emits `confirmed`; a dialog with a
// `form` state then checks it and answers with its result by itself. The first field takes the
// focus.
//
// After an answer the dialog stays open and busy until the router settles it: closed when the
// answer was saved, or editable again with the reason shown above the buttons. Escape, a tap
// outside and the cancel button close an unchanged dialog at once; a changed one asks first, and
// a busy one waits for its save.
Dialog {
    id: dialog

    // The request's inputs, for the dialog's C++ state.
    property var inputs
    // The dialog's state, when it derives from FormState: its fields, checks and answer.
    property FormState form: null
    // An answer is being saved: the fields and buttons wait.
    property bool busy: false
    // Why the last answer was not saved; shown until the next answer is settled.
    property string failure
    // Something was entered that closing would throw away.
    readonly property bool dirty: form !== null && form.changed
    property real formWidth: 620
    property string confirmText
    property string confirmIcon: "save"
    property bool showConfirm: true
    property string cancelText: "Отмена"
    // Off for a dialog whose fields give Enter a meaning of their own.
    property bool confirmOnEnter: true
    default property alias fields: form_.data

    // The dialog's record, handed to the router.
    signal finished(var result)
    signal confirmed

    // Checks the form and answers with its result; the first failing field takes the focus.
    function submit() {
        if (dialog.busy || form === null)
            return;
        const failed = form.validate();
        if (failed !== "") {
            focusField(failed);
            return;
        }
        const result = form.answer();
        if (result !== undefined)
            finished(result);
    }

    // Scrolls the field of `key` into view and puts the cursor in it.
    function focusField(key) {
        for (const child of _fieldsOf(form === null ? null : dialog.contentItem)) {
            if (child.key === key) {
                _reveal(child);
                return;
            }
        }
    }

    // Asks before throwing typed input away; closes at once when there is none.
    function requestClose() {
        if (dialog.busy)
            return;
        if (dialog.dirty) {
            discardQuestion.focusBefore = scroller.Window.activeFocusItem;
            discardQuestion.open();
        }
        else
            dialog.close();
    }

    function _reveal(field) {
        const y = field.mapToItem(form_, 0, 0).y + form_.y;
        if (y < scroller.contentY || y + field.height > scroller.contentY + scroller.height)
            scroller.contentY = Math.max(0, Math.min(y - 12, scroller.contentHeight - scroller.height));
        field.input.forceActiveFocus(Qt.OtherFocusReason);
    }

    function _fieldsOf(item) {
        let found = [];
        if (!item)
            return found;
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
        for (let item = form_.Window.activeFocusItem; item; item = item.parent) {
            if (item === form_)
                return;
        }
        const next = form_.nextItemInFocusChain(true);
        if (next && dialog.contentItem.contains(dialog.contentItem.mapFromItem(next, 0, 0)))
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    Overlay.modal: CrmScrim {}
    focus: true
    // Escape is handled below, so that a changed dialog can ask first.
    closePolicy: dialog.busy || dialog.dirty ? Popup.NoAutoClose : Popup.CloseOnPressOutside
    width: Math.min(formWidth + leftPadding + rightPadding, (parent ? parent.width : formWidth) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 32)
    padding: CrmTheme.spacing24
    topPadding: CrmTheme.spacing20
    font.family: CrmTheme.fontFamily

    onOpened: _focusFirst()
    onConfirmed: submit()
    // The fields wait while an answer is saved; a refused answer gives the cursor back where it was.
    property Item _focusBeforeBusy: null
    // A keyboard user gets the focus ring back too.
    property bool _visualFocusBeforeBusy: false
    onBusyChanged: {
        if (busy) {
            _focusBeforeBusy = scroller.Window.activeFocusItem;
            _visualFocusBeforeBusy = _focusBeforeBusy !== null && _focusBeforeBusy.visualFocus === true;
        } else if (opened) {
            // After the form is enabled again, or the field cannot take the focus.
            Qt.callLater(_restoreFocus);
        }
    }
    function _restoreFocus() {
        if (!opened || busy)
            return;
        if (_focusBeforeBusy && _focusBeforeBusy.visible && _focusBeforeBusy.enabled)
            _focusBeforeBusy.forceActiveFocus(_visualFocusBeforeBusy ? Qt.TabFocusReason : Qt.OtherFocusReason);
        else
            _focusFirst();
    }

    background: Rectangle {
        color: CrmTheme.surface
        radius: CrmTheme.dialogRadius
        border.width: 1
        border.color: CrmTheme.outline

        CrmShadow {
            z: -1
            anchors.fill: parent
            radius: CrmTheme.dialogRadius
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
        topPadding: CrmTheme.spacing22
        bottomPadding: CrmTheme.spacing4
        font.pixelSize: CrmTheme.textHeadlineSmall
        font.bold: true
        color: CrmTheme.onSurface
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
    }

    contentItem: Flickable {
        id: scroller
        // Escape: an unchanged dialog closes, a changed one asks, a busy one waits. A drop-down
        // open in the form takes its Escape first.
        Keys.onEscapePressed: dialog.requestClose()
        implicitWidth: dialog.formWidth
        implicitHeight: form_.implicitHeight + 16
        contentWidth: width
        contentHeight: form_.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form_
            y: 10
            width: scroller.width
            spacing: CrmTheme.spacing16
            enabled: !dialog.busy
        }
    }

    footer: Item {
        Keys.onEscapePressed: dialog.requestClose()
        implicitHeight: (failureStrip.visible ? failureStrip.implicitHeight + 12 : 0) + actions.implicitHeight + 36

        StateStrip {
            id: failureStrip
            objectName: "dialogFailure"
            visible: dialog.failure !== ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: dialog.leftPadding
            anchors.rightMargin: dialog.rightPadding
            y: 6
            color: CrmTheme.errorContainer
            icon: "errorOutline"
            border.width: 1
            border.color: Qt.alpha(CrmTheme.error, 0.35)
            // The reason of the last try reads as stale while the next one runs.
            opacity: dialog.busy ? 0.5 : 1
            iconColor: CrmTheme.error
            text: dialog.failure
            Accessible.role: Accessible.AlertMessage
            Accessible.name: dialog.failure
        }

        RowLayout {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: dialog.rightPadding
            anchors.bottom: parent.bottom
            anchors.bottomMargin: CrmTheme.spacing22
            spacing: CrmTheme.spacing8

            CrmTextButton {
                objectName: "cancelButton"
                text: dialog.cancelText
                font.pixelSize: CrmTheme.textBodyLarge
                // A running save goes on whatever the user presses: it can only end by itself.
                enabled: !dialog.busy
                onClicked: dialog.requestClose()
            }
            CrmButton {
                objectName: "confirmButton"
                visible: dialog.showConfirm
                text: dialog.confirmText
                iconName: dialog.confirmIcon
                busy: dialog.busy
                busyShowsText: true
                enabled: !dialog.busy
                onClicked: dialog.confirmed()
            }
        }
    }


    // The one question before typed input is thrown away.
    Dialog {
        id: discardQuestion
        objectName: "discardQuestion"
        property Item focusBefore: null
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: CrmScrim {}
        focus: true
        closePolicy: Popup.CloseOnEscape
        padding: CrmTheme.spacing24
        topPadding: CrmTheme.spacing20
        font.family: CrmTheme.fontFamily
        title: "Отменить изменения?"

        background: Rectangle {
            color: CrmTheme.surface
            radius: CrmTheme.dialogRadius
            border.width: 1
            border.color: CrmTheme.outline

            CrmShadow {
                z: -1
                anchors.fill: parent
                radius: CrmTheme.dialogRadius
                blur: 48
                offsetY: 16
                color: CrmTheme.dialogShadow
            }
        }

        header: Label {
            text: discardQuestion.title
            leftPadding: CrmTheme.spacing24
            rightPadding: CrmTheme.spacing24
            topPadding: CrmTheme.spacing22
            font.pixelSize: CrmTheme.textTitleLarge
            font.bold: true
            color: CrmTheme.onSurface
            Accessible.role: Accessible.Heading
        }

        contentItem: Label {
            text: "Введённые данные не сохранены и пропадут."
            wrapMode: Text.Wrap
            color: CrmTheme.onSurfaceVariant
            font.pixelSize: CrmTheme.textBody
        }

        footer: Item {
            implicitHeight: questionActions.implicitHeight + 24
            implicitWidth: questionActions.implicitWidth + 48
            RowLayout {
                id: questionActions
                anchors.right: parent.right
                anchors.rightMargin: CrmTheme.spacing24
                anchors.top: parent.top
                spacing: CrmTheme.spacing8

                CrmTextButton {
                    id: keepEditing
                    objectName: "keepEditingButton"
                    text: "Продолжить редактирование"
                    font.pixelSize: CrmTheme.textBodyLarge
                    onClicked: discardQuestion.close()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
                CrmButton {
                    objectName: "discardButton"
                    text: "Отменить"
                    onClicked: {
                        discardQuestion.close();
                        dialog.close();
                    }
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
            }
        }

        // Enter keeps editing, the safe answer; the question gives the focus back to the form.
        onOpened: keepEditing.forceActiveFocus(Qt.TabFocusReason)
        onClosed: {
            if (!dialog.opened)
                return;
            if (focusBefore && focusBefore.visible)
                focusBefore.forceActiveFocus(Qt.OtherFocusReason);
            else
                dialog._focusFirst();
        }
    }

    // Ctrl+Enter confirms from anywhere, multi-line fields included.
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: dialog.opened && dialog.showConfirm && !dialog.busy && !discardQuestion.visible
        onActivated: dialog.confirmed()
    }

    // Enter in a one-line field confirms; multi-line fields keep Enter for new lines.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened && dialog.showConfirm && dialog.confirmOnEnter && !dialog.busy && !discardQuestion.visible && !(scroller.Window.activeFocusItem instanceof TextEdit)
        onActivated: dialog.confirmed()
    }
}
