pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// The caption above a field of the sign-in form.
Label {
    font.pixelSize: CrmTheme.textCaption
    font.bold: true
    color: CrmTheme.onSurface
}
