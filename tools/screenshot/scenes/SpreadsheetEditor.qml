pragma ComponentBehavior: Bound

import QtQuick
import Velmora
import "find.js" as Find

// "Таблицы" with the spreadsheet editor open. `section` names the editor's state: "empty" for a
// spreadsheet without cells, "cells" for one with a column of figures and a formula, "message"
// for it after a cell outside the sheet was applied.
Item {
    id: scene

    property CrmApi api
    property bool isDark
    property string section: "cells"
    readonly property bool ready: page.dialogRouter.current !== null && page.dialogRouter.current.opened && settled

    property bool settled: false

    OrdersPage {
        id: page
        anchors.fill: parent
        api: scene.api
        userName: "Анна Смирнова"
        userEmail: "anna.smirnova@velmora.ru"
        Component.onCompleted: page.controller.section = "Таблицы"
    }

    Connections {
        target: page.controller
        function onWorkspaceChanged() {
            page.sections.handlers(SectionId.Spreadsheets).startEditSpreadsheetAt(scene.section === "empty" ? 0 : 1);
        }
    }

    Connections {
        target: page.dialogRouter
        function onCurrentChanged() {
            const dialog = page.dialogRouter.current;
            if (!dialog)
                return;
            if (scene.section === "message") {
                Find.item(dialog, "cellField").text = "M12";
                Find.item(dialog, "valueField").text = "=B12*C2";
                dialog.editor.applyCell();
            } else if (scene.section === "cells") {
                dialog.editor.selectCell("11:1");
            }
            scene.settled = true;
        }
    }
}
