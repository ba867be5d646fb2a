#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Склад": adding a catalog item and recording a stock movement. Each
// describes its change as an operation the page applies to the workspace as it is when the save
// goes out; the dialog stays open until it is saved, and shows why when it is not.
class StockHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString itemAddedNotice = QStringLiteral("Позиция добавлена на склад");
    static inline const QString movementSavedNotice = QStringLiteral("Складское движение сохранено");

    // Asks for a new item and saves it in front of the catalog.
    QCoro::Task<> addStockItem();
    // Asks for a movement of `item` and applies it to the item as it is when the save goes out,
    // found by its id: the changed item in its place, the movement in front of the journal. A
    // colleague's movement of the same item meanwhile is no conflict, the movement is checked
    // again against the stock as it is then. An item the movement cannot be made on is refused
    // with a notice before the dialog opens; a movement the stock no longer allows, and an item
    // that is gone, are refused in the dialog.
    QCoro::Task<> changeStockItem(json::Value item);

    // From the views: "Добавить позицию".
    Q_INVOKABLE void startAddStockItem();
    void startChangeStockItem(const json::Value &item);
    // The entry at `index` of the current workspace's catalog; nothing past the list.
    Q_INVOKABLE void startChangeStockItemAt(int index);
};
