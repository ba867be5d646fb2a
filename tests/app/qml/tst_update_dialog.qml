import QtQuick
import QtQuick.Controls
import QtTest
import Velmora

// The gate over some content: the offer after the first frame, its two faces, and an attempt to
// install that fails, succeeds or is under way.
TestCase {
    id: testCase

    name: "UpdateDialog"
    width: 1280
    height: 720
    visible: true
    when: windowShown

    readonly property int patience: 20000

    Component {
        id: gateComponent

        UpdateGate {
            width: testCase.width
            height: testCase.height

            Rectangle {
                objectName: "content"
                anchors.fill: parent
                color: CrmTheme.background
            }
        }
    }

    function init() {
        fixture.reset();
    }

    function item(root, name) {
        const found = findChild(root, name);
        verify(found, "no item " + name);
        return found;
    }

    function gateState(gate) {
        return item(gate, "updateGateState");
    }

    // The gate over `service` and its opened dialog.
    function openOffer(service) {
        const gate = createTemporaryObject(gateComponent, testCase, {updateService: service});
        verify(gate);
        tryVerify(() => gate.dialog !== null && gate.dialog.opened, patience);
        return {gate: gate, dialog: gate.dialog};
    }

    function test_optionalOfferAndEscape() {
        const offer = openOffer(fixture.offering(false, "  Быстрее и надёжнее  "));
        const content = offer.dialog.contentItem;
        compare(item(content, "updateTitle").text, "Доступна версия 0.3.4");
        compare(item(content, "updateMessage").text, "Можно установить обновление сейчас.");
        const notes = item(content, "updateNotes");
        verify(notes.visible);
        compare(notes.text, "Быстрее и надёжнее");
        verify(item(content, "updateLater").visible);
        verify(!item(content, "updateError").visible);
        compare(item(content, "updateInstall").text, "Установить");
        verify(item(content, "updateInstall").activeFocus);

        keyClick(Qt.Key_Escape);
        tryCompare(gateState(offer.gate), "offer", null, patience);
        compare(offer.gate.dialog, null);
        compare(fixture.handedOver(), 0);
    }

    function test_optionalOfferClosesOnAClickOutside() {
        const offer = openOffer(fixture.offering(false, ""));
        mouseClick(testCase, 10, 10);
        tryCompare(gateState(offer.gate), "offer", null, patience);
    }

    function test_laterCloses() {
        const offer = openOffer(fixture.offering(false, ""));
        mouseClick(item(offer.dialog.contentItem, "updateLater"));
        tryCompare(gateState(offer.gate), "offer", null, patience);
    }

    function test_mandatoryOfferCannotBeDismissed() {
        const offer = openOffer(fixture.offering(true, "   "));
        const content = offer.dialog.contentItem;
        compare(item(content, "updateMessage").text, "Это обязательное обновление.");
        verify(!item(content, "updateLater").visible);
        verify(!item(content, "updateNotes").visible);

        // The key and the clicks are handled before these calls return: a dialog about to close
        // would no longer count as opened.
        keyClick(Qt.Key_Escape);
        mouseClick(testCase, 10, 10);
        mouseClick(testCase, testCase.width - 10, testCase.height - 10);
        verify(offer.dialog.opened);
        verify(gateState(offer.gate).offer !== null);
    }

    function test_failedDownloadShowsTheErrorAndAllowsARetry() {
        const offer = openOffer(fixture.offering(false, "", 404));
        const content = offer.dialog.contentItem;
        const install = item(content, "updateInstall");
        mouseClick(install);
        const error = item(content, "updateError");
        tryCompare(error, "visible", true, patience);
        compare(error.text, "Не удалось скачать обновление");
        verify(install.enabled);
        verify(item(content, "updateLater").enabled);
        verify(offer.dialog.opened);
        compare(fixture.handedOver(), 0);
    }

    function test_hostMessageShows() {
        fixture.setHostMessage("Unable to open the Windows installer");
        const offer = openOffer(fixture.offering(true, ""));
        mouseClick(item(offer.dialog.contentItem, "updateInstall"));
        const error = item(offer.dialog.contentItem, "updateError");
        tryCompare(error, "visible", true, patience);
        compare(error.text, "Unable to open the Windows installer");
        compare(fixture.handedOver(), 1);
    }

    // While downloading both buttons wait and the bar shows the share; a verified file goes to
    // the host and closes an optional offer.
    function test_downloadingThenHandedOver() {
        const offer = openOffer(fixture.offering(false, "", 200, true));
        const content = offer.dialog.contentItem;
        const install = item(content, "updateInstall");
        mouseClick(install);
        tryCompare(install, "text", "Скачиваем...", patience);
        verify(!install.enabled);
        verify(!item(content, "updateLater").enabled);
        verify(item(content, "updateProgress").visible);
        compare(item(content, "updateProgressFill").width, 0);
        fixture.releaseFile();
        tryVerify(() => fixture.handedOver() === 1, patience);
        tryCompare(gateState(offer.gate), "offer", null, patience);
    }

    function test_successfulHandOverClosesAnOptionalOffer() {
        const offer = openOffer(fixture.offering(false, ""));
        mouseClick(item(offer.dialog.contentItem, "updateInstall"));
        tryCompare(gateState(offer.gate), "offer", null, patience);
        compare(fixture.handedOver(), 1);
    }

    function test_mandatoryOfferStaysAfterTheHandOver() {
        const offer = openOffer(fixture.offering(true, ""));
        const install = item(offer.dialog.contentItem, "updateInstall");
        mouseClick(install);
        tryVerify(() => fixture.handedOver() === 1, patience);
        tryCompare(install, "enabled", true, patience);
        verify(offer.dialog.opened);
        compare(item(offer.dialog.contentItem, "updateError").visible, false);
    }

    function test_noServerNoDialog() {
        const gate = createTemporaryObject(gateComponent, testCase, {updateService: fixture.unreachable()});
        const state = gateState(gate);
        tryCompare(state, "done", true, patience);
        compare(state.offer, null);
        compare(gate.dialog, null);
        verify(item(gate, "content").visible);
    }
}
