#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Таблицы": creating a spreadsheet and editing the cells of its first
// sheet. They reach the screen only through its public seam: the workspace, the saving flag, the
// dialog host, saveSnapshot and showActionMessage.
class SpreadsheetHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString savedNotice = QStringLiteral("Таблица сохранена");

    // Asks for a name and saves a new spreadsheet with one empty sheet in front of the others.
    QCoro::Task<> addSpreadsheet();
    // Opens the editor on `entry` and saves the document it returns in the place of every
    // spreadsheet with the same "id". An entry the editor cannot work on is refused with a notice.
    QCoro::Task<> editSpreadsheet(json::Value entry);

    // "Таблица «name» создана".
    static QString createdNotice(const QString &name);

    // From the views: "Создать таблицу".
    Q_INVOKABLE void startAddSpreadsheet();
    void startEditSpreadsheet(const json::Value &entry);
    // The entry at `index` of the current workspace's spreadsheets; nothing past the list.
    Q_INVOKABLE void startEditSpreadsheetAt(int index);
};
