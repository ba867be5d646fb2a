pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// "Email *" of the team's dialogs, with the e-mail keyboard. Its rule is the dialog state's, like
// every other field's.
DialogField {
    label: "Email *"
    keyboardType: "email"
}
