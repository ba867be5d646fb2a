pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// "Команда и филиалы" with one of its dialogs open, after "confirm" was pressed on what a hurried
// user typed, so that the field messages show. `section` names the dialog: "invite", "member"
// (another member: role and access shown), "owner" (contacts only), "ownEmail" (the user, who is
// the owner, typed another sign-in e-mail: the current password is asked for), "newBranch",
// "branch".
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "invite"
    readonly property bool ready: page.dialogRouter.current !== null && page.dialogRouter.current.opened && settled

    property bool settled: false
    property bool requested: false

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        Component.onCompleted: page.controller.section = "Команда и филиалы"
    }

    function field(dialog, name) {
        return Find.item(dialog.contentItem, name);
    }

    Connections {
        target: page.controller
        // The team arrives together with the workspace, just before it.
        function onWorkspaceChanged() {
            if (scene.requested)
                return;
            scene.requested = true;
            const handlers = page.sections.handlers(SectionId.Team);
            if (scene.section === "invite")
                handlers.startInviteMember();
            else if (scene.section === "member")
                handlers.startEditTeamMemberAt(2);
            else if (scene.section === "owner" || scene.section === "ownEmail")
                handlers.startEditTeamMemberAt(0);
            else if (scene.section === "newBranch")
                handlers.startAddLocation();
            else
                handlers.startEditLocationAt(0);
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            if (scene.section === "invite") {
                scene.field(dialog, "emailField").text = "sveta.velmora.ru";
            } else if (scene.section === "member") {
                scene.field(dialog, "nameField").text = "С";
                scene.field(dialog, "emailField").text = "sveta(at)velmora.ru";
            } else if (scene.section === "owner") {
                scene.field(dialog, "phoneField").text = "+7 912 000-11-22";
            } else if (scene.section === "ownEmail") {
                scene.field(dialog, "emailField").text = "anna@velmora.ru";
            } else if (scene.section === "newBranch") {
                scene.field(dialog, "addressField").text = "пр. Мира, 40";
                scene.field(dialog, "workHoursField").text = "Пн–Сб 10:00–20:00";
            } else {
                scene.field(dialog, "nameField").text = " ";
            }
            if (scene.section !== "owner")
                dialog.confirmed();
            scene.settled = true;
        }
    }
}
