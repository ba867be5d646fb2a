#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Таблицы": creating a spreadsheet and editing the cells of its first
// sheet. Each keeps its dialog open while the change is saved, so a failed save or a colleague's
// change to the same spreadsheet leaves what the user typed in place. They reach the screen only
// through its public seam.
class SpreadsheetHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString savedNotice = QStringLiteral("Таблица сохранена");

    // Asks for a name and saves a new spreadsheet with one empty sheet in front of the others, in
    // the workspace as it is when the save goes out.
    QCoro::Task<> addSpreadsheet();
    // Opens the editor on `entry` and saves what the user changed (the title, the cells of the
    // first sheet) onto every spreadsheet with the same "id" as it is then. A change to that
    // spreadsheet by someone else since the editor opened is shown in the editor first. An entry
    // the editor cannot work on is refused with a notice.
    QCoro::Task<> editSpreadsheet(json::Value entry);

    // "Таблица «name» создана".
    static QString createdNotice(const QString &name);

    // From the views: "Создать таблицу".
    Q_INVOKABLE void startAddSpreadsheet();
    void startEditSpreadsheet(const json::Value &entry);
    // The entry at `index` of the current workspace's spreadsheets; nothing past the list.
    Q_INVOKABLE void startEditSpreadsheetAt(int index);

private:
    // Each answer of the name dialog as a new spreadsheet.
    static ChangeOf newSpreadsheetChange();
    // Each answer of the editor opened on `shown` as the user's edit of it; `seen` is the
    // spreadsheet the workspace held under its id when the editor opened.
    static ChangeOf editedSpreadsheetChange(const json::Object &shown, const json::Value &seen);
};
