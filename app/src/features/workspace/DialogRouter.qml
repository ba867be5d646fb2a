import QtQuick
import QtQuick.Controls
import Velmora

// Opens the dialog of each request of the dialog host and hands the host each answer.
//
// A dialog component is a FormDialog with `property var inputs` (a JSON object held in a variant:
// read it through its C++ state) and `signal finished(var result)` carrying the answer (a JSON
// value from its state). An answer leaves the dialog open and busy until the host settles it:
// closed once saved, or editable again with the reason. Closing it any other way (Escape,
// "Отмена", a tap outside) tells the host it was closed. Each section adds its kinds to
// `components`. When a dialog closes, the focus returns to the item that had it before.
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
    // The open dialogs by request.
    property var _open: ({})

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
        const entry = {
            dialog: dialog,
            closedByHost: false
        };
        dialog.finished.connect(result => {
            if (entry.closedByHost || dialog.busy)
                return;
            dialog.busy = true;
            router.host.finish(requestId, result);
        });
        dialog.closed.connect(() => {
            // A dialog closed because the screen is going away answers nothing: the host, gone
            // already, has ended its waiters itself.
            if (!router || router.gone)
                return;
            delete router._open[requestId];
            if (!entry.closedByHost)
                router.host.dismiss(requestId);
            if (router.current === dialog)
                router.current = null;
            dialog.destroy();
            if (focusBefore && focusBefore.visible)
                focusBefore.forceActiveFocus(Qt.OtherFocusReason);
        });
        router._open[requestId] = entry;
        router.current = dialog;
        dialog.open();
    }

    function settle(requestId, close, message) {
        const entry = router._open[requestId];
        if (!entry)
            return;
        const dialog = entry.dialog;
        dialog.busy = false;
        if (close) {
            entry.closedByHost = true;
            dialog.close();
        } else {
            dialog.failure = message;
        }
    }

    Connections {
        target: router.host
        function onOpenRequested(requestId, kind, inputs) {
            router.open(requestId, kind, inputs);
        }
        function onSettled(requestId, close, message) {
            router.settle(requestId, close, message);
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
