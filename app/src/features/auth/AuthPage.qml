pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The first screen of every run: sign in, or create an account. On wide windows (900 and more)
// the presentation panel stands at the left of the form, 11 : 9. The theme button sits at the
// top right over everything.
Page {
    id: page

    required property CrmApi api
    // Follows the app's theme; set only where a test drives the switch without the root.
    // Shown on the card until the next attempt: what the user should know about how the last
    // session ended.
    property string notice

    signal toggleTheme
    signal signedIn(string email, string name)

    readonly property bool wide: width >= 900
    readonly property alias form: auth
    // The open password reset dialog, if any.
    property PasswordResetDialog resetDialog: null

    padding: 0
    font.family: CrmTheme.fontFamily
    background: Rectangle {
        color: CrmTheme.background
    }

    function forgotPassword() {
        const dialog = resetDialogComponent.createObject(page, {
            api: page.api,
            initialEmail: auth.trimmedEmail
        });
        page.resetDialog = dialog;
        dialog.open();
    }

    // The cursor waits in the e-mail field, so the user can type at once.
    Component.onCompleted: Qt.callLater(card.focusEmail)

    AuthPageState {
        id: auth
        api: page.api
        notice: page.notice
        onSignedIn: (email, name) => page.signedIn(email, name)
    }

    Component {
        id: resetDialogComponent

        PasswordResetDialog {
            id: dialog

            // Closing in any way ends the dialog; a new one starts afresh.
            onClosed: {
                if (page.resetDialog === dialog)
                    page.resetDialog = null;
                dialog.destroy();
            }
        }
    }

    AuthHero {
        id: hero
        objectName: "authHero"
        visible: page.wide
        width: page.wide ? Math.round(page.width * 11 / 20) : 0
        height: page.height
    }

    // The form panel: the page background with the card centred, scrolling when it does not fit.
    Flickable {
        id: panel
        objectName: "authPanel"
        readonly property real gutter: page.wide ? 36 : 16

        // Where the card would reach under the theme button, it starts below it.
        readonly property bool underThemeButton: x + (width + card.width) / 2 > themeButton.x - 8
        readonly property real topGutter: underThemeButton ? Math.max(gutter, themeButton.y + themeButton.height + 12) : gutter

        x: hero.width
        width: page.width - x
        height: page.height
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + topGutter + gutter)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        AuthCard {
            id: card
            objectName: "authCard"
            form: auth
            width: Math.min(460, panel.width - 2 * panel.gutter)
            height: implicitHeight
            x: (panel.width - width) / 2
            y: Math.max(panel.topGutter, (panel.contentHeight - height) / 2)
            onForgotPassword: page.forgotPassword()
        }
    }

    CrmIconButton {
        id: themeButton
        objectName: "authThemeButton"
        anchors.right: parent.right
        anchors.rightMargin: CrmTheme.spacing22
        anchors.top: parent.top
        anchors.topMargin: CrmTheme.spacing18
        look: CrmIconButton.Square
        iconName: CrmTheme.isDark ? "sun" : "moon"
        iconSize: 20
        iconColor: CrmTheme.onSurface
        tooltip: CrmTheme.isDark ? "Включить светлую тему" : "Включить тёмную тему"
        onClicked: page.toggleTheme()
    }
}
