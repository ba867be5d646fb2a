import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora

// Orders pasted as CSV. Closes with the text as it stands, also when it is empty.
FormDialog {
    id: dialog

    title: "Импорт заказов из CSV"
    formWidth: 680
    confirmText: "Импортировать"
    confirmIcon: "upload"

    onConfirmed: finished(csv.text)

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
        text: state.initialText
        hint: "Номер,Статус,Клиент,Телефон,..."
        minLines: 9
        maxLines: 16
    }
}
