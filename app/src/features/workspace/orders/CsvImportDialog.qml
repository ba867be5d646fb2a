pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Orders pasted as CSV. Answers with the text as it stands, also when it is empty; a text the
// import refuses stays in the dialog with the reason, for the user to mend.
FormDialog {
    id: dialog

    title: "Импорт заказов из CSV"
    formWidth: 680
    confirmText: "Импортировать"
    confirmIcon: "upload"
    form: state

    CsvImportDialogState {
        id: state
        inputs: dialog.inputs
    }

    Label {
        Layout.fillWidth: true
        text: "Вставьте CSV, созданный кнопкой экспорта. Совпадающие номера будут пропущены."
        wrapMode: Text.Wrap
        font.pixelSize: CrmTheme.textBodyLarge
        font.family: CrmTheme.fontFamily
        color: CrmTheme.onSurfaceVariant
    }
    DialogField {
        id: csv
        objectName: "csvField"
        Layout.fillWidth: true
        form: state
        key: "text"
        hint: "Номер,Статус,Клиент,Телефон,..."
        minLines: 9
        maxLines: 16
    }
}
