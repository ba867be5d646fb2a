import QtQuick
import Velmora

// "Email *" of the team's dialogs: a dialog field whose rule is the e-mail's, checked like the
// others only when the dialog's confirm button asks.
DialogField {
    label: "Email *"
    keyboardType: "email"

    function validate() {
        errorText = TeamFieldRules.emailError(text);
        return errorText === "";
    }
}
