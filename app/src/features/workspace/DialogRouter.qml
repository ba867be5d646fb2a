pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora

// Opens the dialog of each request of the dialog host and hands the host each answer.
//
// A dialog component is a FormDialog with `property var inputs` (a JSON object held in a variant:
// read it through its C++ state) and `signal finished(var result)` carrying the answer (a JSON
// value from its state). An answer leaves the dialog open and busy until the host settles it:
// closed once saved, or editable again with the reason. Closing it any other way (Escape,
// "Отмена", a tap outside) tells the host it was closed. Each section registers its kinds with their
// QML files. When a dialog closes, the focus returns to the item that had it before.
Item {
    id: router

    required property QmlDialogHost host

    // Where the dialogs come from: each section registers the QML file of each of its kinds.
    required property WorkspaceSections sections

    // The dialog on screen; for tests.
    property Dialog current: null
    property bool gone: false
    // The open dialogs by request.
    property var _open: ({})
    // The components made so far, by kind.
    property var _components: ({})

    function component(kind) {
        if (!router._components[kind]) {
            const source = router.sections.dialogSource(kind);
            if (source === "")
                return null;
            router._components[kind] = Qt.createComponent(source);
        }
        return router._components[kind];
    }

    Component.onDestruction: gone = true

    function open(requestId, kind, inputs) {
        const component = router.component(kind);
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
}
