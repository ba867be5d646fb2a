#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Склад": adding a catalog item and recording a stock movement. They
// reach the screen only through its public seam: the workspace, the saving flag, the dialog host,
// the user's name, saveSnapshot and showActionMessage.
class StockHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString itemAddedNotice = QStringLiteral("Позиция добавлена на склад");
    static inline const QString movementSavedNotice = QStringLiteral("Складское движение сохранено");

    // Asks for a new item and saves it in front of the catalog.
    QCoro::Task<> addStockItem();
    // Asks for a movement of `item`, applies it, and saves the changed item in its place with the
    // movement in front of the journal. An item the movement cannot be made on, and a movement
    // that would break the stock, are refused with a notice and save nothing.
    QCoro::Task<> changeStockItem(json::Value item);

    // From the views: "Добавить позицию".
    Q_INVOKABLE void startAddStockItem();
    void startChangeStockItem(const json::Value &item);
    // The entry at `index` of the current workspace's catalog; nothing past the list.
    Q_INVOKABLE void startChangeStockItemAt(int index);
};
