import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

// Pop-ups as the app shows them, inside its own themed window: tooltips that read on both
// themes, the theme's black scrim behind modal pop-ups, pop-up lists on the surface colour, and
// the status drop-down as tall as the search field beside it.
TestCase {
    id: testCase

    name: "ThemePopups"
    width: 200
    height: 200
    visible: true
    when: windowShown

    readonly property int patience: 20000

    Component {
        id: windowComponent

        CrmApplicationWindow {
            id: window

            readonly property alias button: button
            readonly property alias shell: shell
            readonly property alias panelTop: panelTop
            // Where pop-ups and their backdrops go.
            readonly property Item popupLayer: Overlay.overlay

            width: 900
            height: 700
            visible: true

            CrmShell {
                id: shell
                anchors.fill: parent
                userName: "Анна"
                section: "Заказы"
                body: Item {}
            }
            OrdersPageState {
                id: pageState
            }
            OrdersPanelTop {
                id: panelTop
                y: 200
                width: 700
                controller: pageState
            }
            CrmIconButton {
                id: button
                x: 400
                y: 400
                iconName: "refresh"
                tooltip: "Обновить"
            }
        }
    }

    Component {
        id: resetComponent

        PasswordResetDialog {
            api: null
        }
    }

    function appWindow(dark) {
        const window = createTemporaryObject(windowComponent, testCase, {
            isDark: dark
        });
        verify(window);
        tryVerify(() => window.active || window.visible, patience);
        waitForRendering(window.contentItem);
        return window;
    }

    function luminance(c) {
        const f = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b);
    }
    function contrast(a, b) {
        const la = luminance(a), lb = luminance(b);
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
    }

    // The visible text item that shows `text` somewhere under `root`.
    function textItem(root, text) {
        for (let i = 0; i < root.children.length; ++i) {
            const child = root.children[i];
            if (!child.visible)
                continue;
            if (child.text === text && child.color !== undefined)
                return child;
            const found = textItem(child, text);
            if (found)
                return found;
        }
        return null;
    }

    // The full-window backdrop a modal pop-up lays over the page.
    function backdrop(window) {
        const overlay = window.popupLayer;
        for (let i = 0; i < overlay.children.length; ++i) {
            const child = overlay.children[i];
            if (child.visible && child.color !== undefined && child.width === overlay.width
                    && child.height === overlay.height)
                return child;
        }
        return null;
    }

    function test_toolTipReads_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }];
    }
    function test_toolTipReads(data) {
        const window = appWindow(data.dark);
        // Reached by the keyboard, as hovering needs a pointer the test platform may not have.
        window.requestActivate();
        window.button.forceActiveFocus(Qt.TabFocusReason);
        let label = null;
        tryVerify(() => (label = textItem(window.popupLayer, "Обновить")) !== null, patience, "no tooltip");
        let box = null;
        const siblings = label.parent.children;
        for (let i = 0; i < siblings.length; ++i) {
            if (siblings[i] !== label && siblings[i].color !== undefined)
                box = siblings[i];
        }
        verify(box, "the tooltip has no background");
        const ratio = contrast(label.color, box.color);
        verify(ratio >= 4.5, "tooltip contrast " + ratio.toFixed(2));
    }

    function test_modalBackdropIsTheScrim_data() {
        return [
            { tag: "drawer, light", dark: false, popup: "drawer" },
            { tag: "drawer, dark", dark: true, popup: "drawer" },
            { tag: "dialog, light", dark: false, popup: "dialog" },
            { tag: "dialog, dark", dark: true, popup: "dialog" }
        ];
    }
    function test_modalBackdropIsTheScrim(data) {
        const window = appWindow(data.dark);
        let popup;
        if (data.popup === "drawer") {
            window.width = 800;
            popup = window.shell.drawer;
        } else {
            popup = createTemporaryObject(resetComponent, window.contentItem);
        }
        popup.open();
        tryCompare(popup, "opened", true, patience);
        const dim = backdrop(window);
        verify(dim, "no backdrop");
        verify(luminance(dim.color) < 0.02, "backdrop colour " + dim.color);
        verify(dim.color.a >= 0.3, "backdrop alpha " + dim.color.a);
        popup.close();
        tryCompare(popup, "visible", false, patience);
    }

    function test_statusDropDown_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }];
    }
    function test_statusDropDown(data) {
        const window = appWindow(data.dark);
        const box = findChild(window.panelTop, "statusFilter");
        const search = findChild(window.panelTop, "ordersSearch");
        verify(box && search);
        compare(box.background.height, search.boxHeight);
        box.popup.open();
        tryCompare(box.popup, "opened", true, patience);
        compare(Qt.colorEqual(box.popup.background.color, CrmTheme.surface), true,
                "list colour " + box.popup.background.color + ", surface " + CrmTheme.surface);
        const entry = textItem(window.popupLayer, "Готов");
        verify(entry, "no entry Готов");
        verify(contrast(entry.color, CrmTheme.surface) >= 4.5, "entry colour " + entry.color);
        box.popup.close();
    }
}
