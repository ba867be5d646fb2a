import QtQuick
import QtQuick.Controls
import Velmora

// The caption above a field of the sign-in form.
Label {
    font.pixelSize: 12
    font.bold: true
    color: CrmTheme.onSurface
}
