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
}
