pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The backdrop behind modal dialogs and the drawer: the theme's scrim (black) in both themes,
// a little deeper on the dark one so the dialog's surface stands out from the page.
Rectangle {
    color: Qt.alpha(CrmTheme.scrim, CrmTheme.isDark ? 0.6 : 0.4)

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }
}
