import QtQuick
import QtQuick.Controls
import Velmora

// Opens the dialog of each request of the dialog host and answers the host when it closes.
//
// A dialog component is a Dialog with `property var inputs` (a JSON object held in a variant: read
// it through its C++ state) and `signal finished(var result)` carrying the record (a JSON value
// from its state). Closing it any other way (Escape, "Отмена", a tap outside) answers nothing.
// Each section adds its kinds to `components`. When a dialog closes, the focus returns to the
// item that had it before.
Item {
    id: router

    required property QmlDialogHost host
    property bool isDark: false

    readonly property var components: ({
            [DialogKind.NewOrder]: newOrderDialog,
            [DialogKind.OrderEditor]: orderEditorDialog,
            [DialogKind.CsvImport]: csvImportDialog,
            [DialogKind.OrganizationProfile]: organizationProfileDialog,
            [DialogKind.Name]: nameDialog,
            [DialogKind.SpreadsheetEditor]: spreadsheetEditorDialog,
            [DialogKind.Cashbox]: cashboxDialog,
            [DialogKind.PaymentEditor]: paymentEditorDialog,
            [DialogKind.AppointmentStatus]: appointmentStatusDialog,
            [DialogKind.BookingSettings]: bookingSettingsDialog,
            [DialogKind.StockItem]: stockItemDialog,
            [DialogKind.StockMovement]: stockMovementDialog,
            [DialogKind.TeamInvite]: teamInviteDialog,
            [DialogKind.TeamMember]: teamMemberDialog,
            [DialogKind.Location]: locationDialog
        })

    // The dialog on screen; for tests.
    property Dialog current: null
    property bool gone: false

    Component.onDestruction: gone = true

    function open(requestId, kind, inputs) {
        const component = components[kind];
        if (!component) {
            console.warn("DialogRouter: no dialog for kind", kind);
            router.host.dismiss(requestId);
            return;
        }
        // Owned by the router, so that a dialog goes away with the screen that opened it; it
        // shows itself on the window's overlay.
        const dialog = component.createObject(router, {
            inputs: inputs
        });
        if (!dialog) {
            console.warn("DialogRouter: dialog of kind", kind, "failed:", component.errorString());
            router.host.dismiss(requestId);
            return;
        }
        // The keyboard goes back where it was, for example to the order row that opened an editor.
        const focusBefore = router.Window.activeFocusItem;
        let answered = false;
        dialog.finished.connect(result => {
            if (answered)
                return;
            answered = true;
            router.host.finish(requestId, result);
            dialog.close();
        });
        dialog.closed.connect(() => {
            // A dialog closed because the screen is going away answers nothing: the host, gone
            // already, has ended its waiters itself.
            if (!router || router.gone)
                return;
            if (!answered) {
                answered = true;
                router.host.dismiss(requestId);
            }
            if (router.current === dialog)
                router.current = null;
            dialog.destroy();
            if (focusBefore && focusBefore.visible)
                focusBefore.forceActiveFocus(Qt.OtherFocusReason);
        });
        router.current = dialog;
        dialog.open();
    }

    Connections {
        target: router.host
        function onOpenRequested(requestId, kind, inputs) {
            router.open(requestId, kind, inputs);
        }
    }

    Component {
        id: newOrderDialog
        NewOrderDialog {}
    }

    Component {
        id: orderEditorDialog
        OrderEditorDialog {}
    }

    Component {
        id: csvImportDialog
        CsvImportDialog {}
    }

    Component {
        id: organizationProfileDialog
        OrganizationProfileDialog {}
    }

    Component {
        id: nameDialog
        NameDialog {}
    }

    Component {
        id: spreadsheetEditorDialog
        SpreadsheetEditorDialog {}
    }

    Component {
        id: cashboxDialog
        CashboxDialog {}
    }

    Component {
        id: paymentEditorDialog
        PaymentEditorDialog {}
    }

    Component {
        id: appointmentStatusDialog
        AppointmentStatusDialog {}
    }

    Component {
        id: bookingSettingsDialog
        BookingSettingsDialog {}
    }

    Component {
        id: stockItemDialog
        StockItemDialog {}
    }

    Component {
        id: stockMovementDialog
        StockMovementDialog {}
    }

    Component {
        id: teamInviteDialog
        TeamInviteDialog {}
    }

    Component {
        id: teamMemberDialog
        TeamMemberDialog {}
    }

    Component {
        id: locationDialog
        LocationDialog {}
    }
}
