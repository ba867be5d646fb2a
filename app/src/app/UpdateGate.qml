pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// Wraps the session flow. After the first frame it asks once whether a newer release exists and
// offers it in a modal dialog above whichever screen is showing.
Item {
    id: gate

    required property UpdateService updateService
    default property alias content: holder.data
    // The offer's dialog while one is shown.
    property UpdateDialog dialog: null

    UpdateGateState {
        id: gateState
        objectName: "updateGateState"
        service: gate.updateService

        // The dialog is made for one offer and goes with it; it never sees its offer change.
        onOfferChanged: {
            if (gate.dialog) {
                gate.dialog.destroy();
                gate.dialog = null;
            }
            if (offer) {
                gate.dialog = dialogComponent.createObject(gate, {
                    offer: offer
                });
                gate.dialog.closed.connect(dismissOffer);
            }
        }
    }

    Component {
        id: dialogComponent

        UpdateDialog {}
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Component.onCompleted: gateState.start(gate)
}
