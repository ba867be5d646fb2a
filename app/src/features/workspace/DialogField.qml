pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Velmora

// The labelled text field of the workspace dialogs. Bound to a dialog state (`form` and `key`), it
// starts with the state's value, hands every edit to it and shows the state's message for it; the
// state checks it when the dialog is confirmed, never while the user types.
FocusScope {
    id: field

    property FormState form: null
    property string key
    // Held here, not in either editor: a one-line editor would change a text with line breaks, and
    // a multi-line one rewrites no-break spaces and line separators. The text given stays exactly
    // as it is until the user edits it.
    property string text
    property string label
    property string hint
    // "text", "phone", "decimal", "number" (whole numbers) or "email".
    property string keyboardType: "text"
    property int maxLines: 1
    // A multi-line box grows with its text from minLines to maxLines, then scrolls.
    property int minLines: maxLines
    property string errorText: form !== null && key !== "" ? (form.errors[key] || "") : ""
    // A password: shown as dots, never offered to the input method's memory.
    property bool concealed: false

    readonly property Item input: maxLines > 1 ? multi : single

    // Enter in a one-line field.
    signal submitted

    // The state's value, read again when the state sets its values anew.
    function _load() {
        if (form !== null && key !== "")
            text = form.text(key);
    }
    onFormChanged: _load()
    onKeyChanged: _load()
    Component.onCompleted: _load()
    onTextChanged: if (form !== null && key !== "" && form.text(key) !== text)
        form.setValue(key, text)

    Connections {
        target: field.form
        function onValuesReset() {
            field._load();
        }
        function onValueReset(changed) {
            if (changed === field.key)
                field._load();
        }
    }

    implicitWidth: 320
    implicitHeight: maxLines > 1 ? multiBox.height + (errorText !== "" ? multiError.implicitHeight + 6 : 0) : single.implicitHeight
    activeFocusOnTab: false
    Accessible.name: label

    readonly property int _hints: keyboardType === "phone" ? Qt.ImhDialableCharactersOnly
                                : keyboardType === "number" ? Qt.ImhDigitsOnly
                                : keyboardType === "decimal" ? Qt.ImhFormattedNumbersOnly
                                : keyboardType === "email" ? Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                : concealed ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone

    CrmTextField {
        id: single
        text: field.maxLines <= 1 ? field.text : ""
        onTextChanged: if (field.maxLines <= 1 && field.text !== text)
            field.text = text
        visible: field.maxLines <= 1
        enabled: field.enabled
        focus: field.maxLines <= 1
        width: field.width
        label: field.label
        placeholderText: field.hint
        errorText: field.errorText
        inputMethodHints: field._hints
        echoMode: field.concealed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        onSubmitted: field.submitted()
    }

    // Several lines: the same box, taller, where Enter starts a new line.
    Rectangle {
        id: multiBox
        visible: field.maxLines > 1
        width: field.width
        height: Math.max(44, multi.lineHeight * Math.min(field.maxLines, Math.max(field.minLines, multi.lineCount))
                         + 2 * CrmTheme.fieldPaddingVertical + 4)
        radius: CrmTheme.fieldRadius
        color: CrmTheme.surface
        border.width: multi.activeFocus ? 2 : 1
        // Disabled, only the outline fades, as on the one-line fields.
        border.color: field.errorText !== "" ? CrmTheme.error
                    : multi.activeFocus ? CrmTheme.primary
                    : field.enabled ? CrmTheme.outline
                    : Qt.alpha(CrmTheme.outline, CrmTheme.outline.a * 0.6)

        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: CrmTheme.spacing2
            contentHeight: multi.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            T.TextArea {
                id: multi
                readonly property real lineHeight: fontMetrics.lineSpacing
                width: flick.width
                // The template has no size of its own; without one the text draws nothing.
                implicitHeight: contentHeight + topPadding + bottomPadding
                height: Math.max(implicitHeight, flick.height)
                focus: field.maxLines > 1
                enabled: field.enabled
                // What the editor made of the field's text when it was last given it: its own form
                // of line breaks and spaces. Only a text that differs from it is the user's edit,
                // so an untouched text goes back exactly as it came.
                property string shown
                property bool taking: false
                property bool editing: false
                // A text given before the editor is complete is taken once it is.
                property bool complete: false
                function take() {
                    if (!complete)
                        return;
                    taking = true;
                    text = field.text;
                    shown = text;
                    taking = false;
                }
                Component.onCompleted: {
                    complete = true;
                    if (field.maxLines > 1)
                        take();
                }
                onTextChanged: {
                    if (taking || field.maxLines <= 1 || text === shown)
                        return;
                    shown = text;
                    editing = true;
                    field.text = text;
                    editing = false;
                }
                Connections {
                    target: field
                    function onTextChanged() {
                        if (field.maxLines > 1 && !multi.editing)
                            multi.take();
                    }
                }
                leftPadding: CrmTheme.fieldPaddingHorizontal - CrmTheme.spacing2
                rightPadding: CrmTheme.fieldPaddingHorizontal - CrmTheme.spacing2
                topPadding: CrmTheme.fieldPaddingVertical + CrmTheme.spacing2
                bottomPadding: CrmTheme.fieldPaddingVertical
                wrapMode: TextEdit.Wrap
                color: CrmTheme.onSurface
                selectionColor: Qt.alpha(CrmTheme.primary, 0.35)
                selectedTextColor: CrmTheme.onSurface
                placeholderText: field.hint
                placeholderTextColor: CrmContextColors.crmMuted
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textBodyLarge
                selectByMouse: true
                activeFocusOnTab: true
                // Tab leaves the field instead of typing a tab.
                KeyNavigation.priority: KeyNavigation.BeforeItem
                Keys.onTabPressed: event => {
                    const next = multi.nextItemInFocusChain(true);
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason);
                }
                Keys.onBacktabPressed: event => {
                    const previous = multi.nextItemInFocusChain(false);
                    if (previous)
                        previous.forceActiveFocus(Qt.BacktabFocusReason);
                }
                Accessible.name: field.label
                Accessible.description: field.errorText

                FontMetrics {
                    id: fontMetrics
                    font: multi.font
                }

                // The template draws no hint of its own.
                Text {
                    x: multi.leftPadding
                    y: multi.topPadding
                    width: multi.width - multi.leftPadding - multi.rightPadding
                    visible: multi.length === 0 && multi.preeditText === ""
                    text: field.hint
                    elide: Text.ElideRight
                    font: multi.font
                    color: CrmContextColors.crmMuted
                }
            }
        }

        // The label always sits on the box's top edge, over a patch that breaks the outline.
        Rectangle {
            x: CrmTheme.fieldPaddingHorizontal - 4
            y: -height / 2
            width: multiLabel.implicitWidth + 8
            height: multiLabel.implicitHeight
            color: CrmTheme.surface
            visible: field.label !== ""
            Text {
                id: multiLabel
                x: 4
                text: field.label
                font.family: CrmTheme.fontFamily
                font.pixelSize: CrmTheme.textCaption
                color: field.errorText !== "" ? CrmTheme.error : multi.activeFocus ? CrmTheme.primary : CrmTheme.onSurfaceVariant
            }
        }
    }

    Text {
        id: multiError
        visible: field.maxLines > 1 && field.errorText !== ""
        y: multiBox.height + 5
        x: CrmTheme.fieldPaddingHorizontal
        width: field.width - 2 * CrmTheme.fieldPaddingHorizontal
        text: field.errorText
        wrapMode: Text.Wrap
        font.family: CrmTheme.fontFamily
        font.pixelSize: CrmTheme.textCaption
        color: CrmTheme.error
    }
}
