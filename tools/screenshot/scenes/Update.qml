pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The update offer over the sign-in page. `section` picks the face: "optional", "mandatory",
// "downloading" (half of the file has arrived) or "failed" (the server has no file).
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section
    property UpdateService updateService

    readonly property bool ready: {
        const dialog = gate.dialog;
        if (!dialog || !dialog.opened)
            return false;
        if (section === "downloading")
            return dialog.offer.progress > 0.4;
        if (section === "failed")
            return dialog.offer.errorText !== "";
        return true;
    }

    UpdateGate {
        id: gate
        anchors.fill: parent
        updateService: scene.updateService

        AuthPage {
            anchors.fill: parent
            api: scene.api
        }
    }

    Timer {
        interval: 100
        repeat: true
        running: scene.section === "downloading" || scene.section === "failed"
        onTriggered: {
            if (gate.dialog && gate.dialog.opened) {
                stop();
                gate.dialog.offer.install();
            }
        }
    }
}
