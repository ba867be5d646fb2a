import QtQuick
import QtTest
import Velmora

// From the sign-in page into the workspace: the session flow gets the trimmed e-mail and the
// name made from it.
TestCase {
    id: testCase

    name: "SignInFlow"
    width: 1280
    height: 720
    visible: true
    when: windowShown

    // Generous waits: the machines that run these are often busy.
    readonly property int patience: 20000

    Component {
        id: flowComponent

        SessionFlow {}
    }

    function test_signInLandsInTheWorkspaceWithTheUser() {
        server.clearRequests();
        server.reply("POST", "/api/v1/auth/sign-in", 200, "{}");
        const flow = createTemporaryObject(flowComponent, testCase, {
            api: server.newApi(),
            width: testCase.width,
            height: testCase.height
        });
        const loader = findChild(flow, "sessionPage");
        verify(loader.item.form, "the sign-in page shows first");
        loader.item.form.email = "  maria.ivanova@example.ru ";
        loader.item.form.password = "secret";
        const password = findChild(loader.item, "passwordField");
        password.forceActiveFocus();
        keyClick(Qt.Key_Return);
        tryVerify(() => loader.item && loader.item.userEmail !== undefined, patience);
        compare(loader.item.userEmail, "maria.ivanova@example.ru");
        compare(loader.item.userName, "Maria.ivanova");
    }

    // "Выйти" with the server gone still ends the session on this computer: the sign-in page
    // shows, with e-mail and password empty, and says that the server was not told.
    function test_signOutWithoutTheServerStillShowsTheSignInPage() {
        server.clearRequests();
        server.reply("POST", "/api/v1/auth/sign-in", 200, "{}");
        server.reply("GET", "/api/v1/workspace", 200,
                     '{"snapshot":{"organizationProfile":{"name":"Сервис"},"orders":[]},"version":1,"readOnly":false}');
        server.drop("POST", "/api/v1/auth/sign-out");
        const flow = createTemporaryObject(flowComponent, testCase, {
            api: server.newApi(),
            width: testCase.width,
            height: testCase.height
        });
        const loader = findChild(flow, "sessionPage");
        loader.item.form.email = "anna@example.ru";
        loader.item.form.password = "secret";
        mouseClick(findChild(loader.item, "submitButton"));
        tryVerify(() => loader.item && loader.item.controller && loader.item.controller.hasWorkspace, patience);
        waitForRendering(loader.item);
        mouseClick(findChild(loader.item, "sidebarSignOut"));
        tryVerify(() => loader.item && loader.item.form, patience, "the workspace stayed on screen");
        const page = loader.item;
        compare(page.form.email, "");
        compare(page.form.password, "");
        const notice = findChild(page, "signOutNotice");
        verify(notice && notice.visible, "no notice on the sign-in page");
        compare(notice.text, "Вы вышли из аккаунта. Сервер недоступен и не получил уведомление о выходе.");
        compare(server.lastRequest().path, "/api/v1/auth/sign-out");
        // The notice belongs to that sign-out: the next attempt clears it.
        page.form.email = "anna@example.ru";
        page.form.password = "secret";
        mouseClick(findChild(page, "submitButton"));
        tryVerify(() => !notice.visible || !loader.item.form, patience);
    }
}
