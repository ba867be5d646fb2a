#pragma once

#include "domain/workspace.h"
#include "features/workspace/page_handlers.h"
#include "json.h"
#include "ui/clipboard.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Заказы": creating and editing orders, and CSV export and import.
// They reach the screen only through its public seam: the workspace, the saving flag, the dialog
// host, saveChange and showActionMessage.
class OrderHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT
    // What Ctrl+N and the heading's button check.
    Q_PROPERTY(bool canCreateOrder READ canCreateOrder NOTIFY canCreateOrderChanged)
    // A CSV export is being built; the export button waits meanwhile.
    Q_PROPERTY(bool exchanging READ exchanging NOTIFY exchangingChanged)
    // A CSV import is being read and saved; the import button waits meanwhile, export does not.
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    explicit OrderHandlers(QObject *parent = nullptr);

    static inline const QString invalidDataNotice = QStringLiteral("Сервер вернул некорректные данные");
    static inline const QString numberOverflowNotice =
        QStringLiteral("Заказ не создан: номер следующего заказа слишком велик");

    bool canCreateOrder() const;

    // Opens the new-order dialog under the next number and saves what it returns.
    QCoro::Task<> createOrder();
    // Opens the editor on `order` and saves the changed record in its place.
    QCoro::Task<> openOrder(Order order);

    // Puts every order of the workspace on the clipboard as CSV. Works read-only and during a
    // save; the text is built away from the UI thread.
    QCoro::Task<> exportOrders();
    // Opens the import dialog on the clipboard's text and saves the new orders it reads, all or
    // nothing; the text is read away from the UI thread, while the page counts as saving. A text
    // the import refuses stays in the dialog with the reason.
    QCoro::Task<> importOrders();

    bool exchanging() const { return m_exchanging; }
    bool importing() const { return m_importing; }
    // Where export writes and import reads; the system clipboard unless a test sets its own.
    void setClipboard(Clipboard *clipboard) { m_clipboard = clipboard; }

    // The largest order number plus 1, or 1; nothing when that does not fit 64 bits.
    static std::optional<qint64> nextOrderNumber(const Workspace &workspace);

    // From the views: the heading's button and Ctrl+N, a row of the list by its order's id.
    Q_INVOKABLE void startCreateOrder();
    // Nothing for an id the workspace no longer has: the row may have gone with a refresh.
    Q_INVOKABLE void startOpenOrder(const QString &orderId);
    Q_INVOKABLE void startImportOrders();
    Q_INVOKABLE void startExportOrders();

signals:
    void canCreateOrderChanged();
    void exchangingChanged();
    void importingChanged();

private:
    void setExchanging(bool exchanging);
    void setImporting(bool importing);
    // Ctrl+N and the heading's button follow the page's workspace and saving flag.
    void watchPage();

    Clipboard *m_clipboard = &Clipboard::system();
    bool m_exchanging = false;
    bool m_importing = false;
    QMetaObject::Connection m_workspaceConnection;
    QMetaObject::Connection m_savingConnection;
};
