import QtQuick
import QtTest
import Velmora

// The shell in a harness that plays the page controller: it keeps the selected section and
// records every call the shell makes.
TestCase {
    id: testCase

    name: "CrmShell"
    width: 1280
    height: 800
    visible: true
    when: windowShown

    // Generous waits: the machines that run these are often busy.
    readonly property int patience: 20000

    Component {
        id: harnessComponent

        Item {
            id: harness

            property string section: "Заказы"
            property var sectionCalls: []
            property int refreshCalls: 0
            property int themeCalls: 0
            property int signOutCalls: 0
            readonly property alias shell: shell
            readonly property alias search: search

            EditableText {
                id: search
            }

            CrmShell {
                id: shell
                anchors.fill: parent
                organizationName: "Сервис Velmora"
                userName: "  анна   мария  смирнова "
                userEmail: "anna@example.ru"
                section: harness.section
                searchController: harness.section === "Заказы" ? search : null
                body: Rectangle {
                    objectName: "sectionBody"
                    color: "transparent"
                }
                onChangeSection: title => {
                    harness.sectionCalls = harness.sectionCalls.concat([title]);
                    harness.section = title;
                }
                onRefresh: harness.refreshCalls += 1
                onToggleTheme: harness.themeCalls += 1
                onSignOut: harness.signOutCalls += 1
            }
        }
    }

    Component {
        id: avatarComponent

        Avatar {}
    }

    // The theme is the app's, not one shell's: every case starts light.
    function cleanup() {
        CrmTheme.isDark = false;
    }

    function createHarness(width, section) {
        const harness = createTemporaryObject(harnessComponent, testCase, {
            width: width,
            height: testCase.height,
            section: section ?? "Заказы"
        });
        verify(harness);
        waitForRendering(harness);
        return harness;
    }

    function item(root, name) {
        const found = findChild(root, name);
        verify(found, "no item " + name);
        return found;
    }

    function sidebarEntry(sidebar, title) {
        return item(sidebar, "sidebarItem:" + title);
    }

    function badgeOf(entry) {
        return findChild(entry, "badge");
    }

    function test_layoutChangesAt980_data() {
        return [
            { tag: "979", width: 979, wide: false },
            { tag: "980", width: 980, wide: true }
        ];
    }

    function test_layoutChangesAt980(data) {
        const harness = createHarness(data.width);
        const shell = harness.shell;
        compare(shell.wide, data.wide);
        compare(item(shell, "fixedSidebar").visible, data.wide);
        compare(item(shell, "mobileNavigation").visible, !data.wide);
        compare(item(shell, "drawerButton").visible, !data.wide);
        compare(item(shell, "topbar").height, data.wide ? 68 : 62);
        compare(item(shell, "topbarOrganization").visible, data.wide);
        compare(item(shell, "topbarSearch").visible, data.wide);
        const body = item(shell, "shellBody");
        compare(body.height, testCase.height - (data.wide ? 68 : 62 + 68));
        compare(body.width, data.width - (data.wide ? 252 : 0));
        compare(item(shell, "sectionBody").width, body.width);
    }

    function test_wideTopBarShowsTheOrganizationInUpperCase() {
        const harness = createHarness(1280);
        compare(item(harness.shell, "topbarOrganization").text, "СЕРВИС VELMORA");
        compare(item(harness.shell, "topbarSection").text, "Заказы");
        compare(item(item(harness.shell, "fixedSidebar"), "sidebarOrganization").text, "Сервис Velmora");
    }

    function test_sidebarSelectionMovesTheBadgeAndTheSearch() {
        const harness = createHarness(1280);
        const sidebar = item(harness.shell, "fixedSidebar");
        const orders = sidebarEntry(sidebar, "Заказы");
        const clients = sidebarEntry(sidebar, "Клиенты");
        verify(orders.selected);
        compare(badgeOf(orders).visible, true);
        compare(orders.badge, "12");
        verify(item(harness.shell, "topbarSearch").visible);

        mouseClick(clients);
        compare(harness.sectionCalls, ["Клиенты"]);
        verify(clients.selected);
        verify(!orders.selected);
        compare(clients.badge, "12");
        compare(orders.badge, "");
        verify(!badgeOf(orders).visible);
        compare(item(harness.shell, "topbarSection").text, "Клиенты");
        verify(!item(harness.shell, "topbarSearch").visible);

        // Tapping the selected entry changes nothing.
        mouseClick(clients);
        compare(harness.sectionCalls, ["Клиенты"]);
    }

    // Every title reads whole when its entry is the selected one, beside the badge and clear of
    // it: in the fixed sidebar and in the drawer.
    function test_selectedEntryReadsWholeBesideTheBadge_data() {
        const rows = [];
        for (const entry of ShellNavigation.sections) {
            rows.push({ tag: entry.title + " at 1280", width: 1280, title: entry.title });
            rows.push({ tag: entry.title + " in the drawer", width: 900, title: entry.title });
        }
        return rows;
    }

    function test_selectedEntryReadsWholeBesideTheBadge(data) {
        const harness = createHarness(data.width, data.title);
        const sidebar = data.width >= 980 ? item(harness.shell, "fixedSidebar") : openDrawer(harness);
        const entry = sidebarEntry(sidebar, data.title);
        verify(entry.selected);
        const title = item(entry, "sidebarItemTitle");
        const badge = badgeOf(entry);
        verify(badge.visible);
        verify(!title.truncated, "the title is cut: " + title.text);
        compare(title.lineCount, 1, "the title wraps");
        verify(title.contentWidth <= title.width, title.contentWidth + " > " + title.width);
        const textRight = title.mapToItem(entry, title.contentWidth, 0).x;
        const badgeLeft = badge.mapToItem(entry, 0, 0).x;
        verify(textRight + 4 <= badgeLeft, "the title ends at " + textRight + ", the badge starts at " + badgeLeft);
        verify(badge.mapToItem(entry, badge.width, 0).x <= entry.width, "the badge leaves the entry");
    }

    function test_unknownSectionSelectsNothing() {
        const harness = createHarness(1280, "Неизвестно");
        const sidebar = item(harness.shell, "fixedSidebar");
        for (const entry of ShellNavigation.sections) {
            verify(!sidebarEntry(sidebar, entry.title).selected, entry.title);
            compare(sidebarEntry(sidebar, entry.title).badge, "", entry.title);
        }
    }

    function test_searchBoxSharesTheText() {
        const harness = createHarness(1280);
        const box = item(harness.shell, "topbarSearch");
        mouseClick(box);
        keyClick(Qt.Key_A);
        keyClick(Qt.Key_1);
        compare(harness.search.text, "a1");
        harness.search.text = "ремонт";
        compare(box.text, "ремонт");
    }

    function test_bottomBarHighlight_data() {
        return [
            { tag: "Заказы", section: "Заказы", label: "Заказы" },
            { tag: "Клиенты", section: "Клиенты", label: "Клиенты" },
            { tag: "Кассы и платежи", section: "Кассы и платежи", label: "Кассы" },
            { tag: "Склад", section: "Склад", label: "Склад" },
            { tag: "Онлайн-запись", section: "Онлайн-запись", label: "Ещё" },
            { tag: "Настройки", section: "Настройки", label: "Ещё" }
        ];
    }

    function test_bottomBarHighlight(data) {
        const harness = createHarness(800, data.section);
        const bar = item(harness.shell, "mobileNavigation");
        for (const destination of ShellNavigation.mobileDestinations) {
            const button = item(bar, "mobileDestination:" + destination.label);
            compare(button.current, destination.label === data.label, destination.label);
        }
    }

    function test_bottomBarTaps_data() {
        return [
            { tag: "Заказы", label: "Заказы", section: "Заказы" },
            { tag: "Клиенты", label: "Клиенты", section: "Клиенты" },
            { tag: "Кассы", label: "Кассы", section: "Кассы и платежи" },
            { tag: "Склад", label: "Склад", section: "Склад" },
            { tag: "Ещё", label: "Ещё", section: "Настройки" }
        ];
    }

    function test_bottomBarTaps(data) {
        const harness = createHarness(800, "Онлайн-запись");
        const bar = item(harness.shell, "mobileNavigation");
        const button = item(bar, "mobileDestination:" + data.label);
        mouseClick(button);
        compare(harness.sectionCalls, [data.section]);
        verify(button.current);
        // Also when it is the selected one.
        mouseClick(button);
        compare(harness.sectionCalls, [data.section, data.section]);
    }

    function openDrawer(harness) {
        mouseClick(item(harness.shell, "drawerButton"));
        tryCompare(harness.shell.drawer, "position", 1, patience);
        return item(harness.shell.drawer.contentItem, "drawerSidebar");
    }

    function test_drawerClosesOnTaps_data() {
        return [
            { tag: "another entry", tap: "sidebarItem:Склад", calls: ["Склад"] },
            { tag: "the selected entry", tap: "sidebarItem:Заказы", calls: [] },
            { tag: "Настроить меню", tap: "customizeMenu", calls: ["Настройки"] }
        ];
    }

    function test_drawerClosesOnTaps(data) {
        const harness = createHarness(800);
        const sidebar = openDrawer(harness);
        compare(harness.shell.drawer.width, 330);
        verify(sidebar.inDrawer);
        mouseClick(item(sidebar, data.tap));
        tryCompare(harness.shell.drawer, "position", 0, patience);
        verify(!harness.shell.drawer.opened);
        compare(harness.sectionCalls, data.calls);
    }

    function test_customizeMenuAlwaysSelectsSettings() {
        const harness = createHarness(1280, "Настройки");
        mouseClick(item(item(harness.shell, "fixedSidebar"), "customizeMenu"));
        compare(harness.sectionCalls, ["Настройки"]);
    }

    function test_wideningClosesTheDrawer() {
        const harness = createHarness(800);
        openDrawer(harness);
        harness.width = 1200;
        tryCompare(harness.shell.drawer, "position", 0, patience);
        verify(item(harness.shell, "fixedSidebar").visible);
    }

    function test_barButtons() {
        const harness = createHarness(1280);
        const refresh = item(harness.shell, "refreshButton");
        const theme = item(harness.shell, "themeButton");
        compare(refresh.tooltip, "Обновить");
        compare(refresh.Accessible.name, "Обновить");
        mouseClick(refresh);
        compare(harness.refreshCalls, 1);
        compare(theme.tooltip, "Тёмная тема");
        compare(theme.iconName, "moon");
        mouseClick(theme);
        compare(harness.themeCalls, 1);
        CrmTheme.isDark = true;
        compare(theme.tooltip, "Светлая тема");
        compare(theme.iconName, "sun");
        compare(item(harness.shell, "profileButton").Accessible.name, "Профиль");
        compare(item(harness.shell, "drawerButton").Accessible.name, "Открыть меню");
    }

    function test_profileMenu() {
        const harness = createHarness(1280);
        mouseClick(item(harness.shell, "profileButton"));
        const header = findChild(harness.shell, "profileHeader");
        verify(header);
        tryCompare(header, "visible", true, patience);
        verify(!header.enabled);
        // The header cannot be chosen.
        mouseClick(header);
        compare(harness.signOutCalls, 0);
        const logout = findChild(harness.shell, "profileLogout");
        if (!logout.visible)
            mouseClick(item(harness.shell, "profileButton"));
        tryCompare(logout, "visible", true, patience);
        mouseClick(logout);
        compare(harness.signOutCalls, 1);
    }

    // The profile button opens its menu and, pressed again, closes it.
    function test_profileButtonTogglesTheMenu() {
        const harness = createHarness(1280);
        const button = item(harness.shell, "profileButton");
        const menu = item(harness.shell, "profileMenu");
        mouseClick(button);
        tryCompare(menu, "opened", true, patience);
        mouseClick(button);
        tryCompare(menu, "visible", false, patience);
        mouseClick(button);
        tryCompare(menu, "opened", true, patience);
        keyClick(Qt.Key_Escape);
        tryCompare(menu, "visible", false, patience);
    }

    function test_sidebarSignOut() {
        const harness = createHarness(1280);
        const button = item(item(harness.shell, "fixedSidebar"), "sidebarSignOut");
        compare(button.tooltip, "Выйти");
        mouseClick(button);
        compare(harness.signOutCalls, 1);
    }

    function test_initials_data() {
        return [
            { tag: "three words with extra spaces", name: "  анна   мария  смирнова ", initials: "АМ" },
            { tag: "one word", name: "ольга", initials: "О" },
            { tag: "empty", name: "", initials: "П" },
            { tag: "blank", name: "   ", initials: "П" }
        ];
    }

    function test_initials(data) {
        const avatar = createTemporaryObject(avatarComponent, testCase, { name: data.name, size: 30 });
        compare(item(avatar, "initials").text, data.initials);
        compare(avatar.width, 30);
    }
}
