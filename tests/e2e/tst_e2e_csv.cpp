// Export one organisation's orders as CSV and import them into a second, empty one, through the
// handlers of the orders section against the real server: the same orders, numbers and amounts.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders/order_handlers.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"

#include <QtTest>

namespace {

// Keeps the text in a member instead of the system clipboard. Export and import share one
// instance, which carries the CSV between the two organisations and leaves the desktop's clipboard
// alone.
class MemoryClipboard : public Clipboard {
public:
    QString text() const override { return content; }
    void setText(const QString &text) override { content = text; }
    QString content;
};

// What an order must keep through export and import.
QStringList fingerprints(const QList<Order> &orders)
{
    // One line per order, with the fields joined by "|" and the amount in whole kopecks, so 1500
    // roubles reads 150000. The malfunction is trimmed because outer whitespace may differ after
    // the import.
    QStringList rows;
    for (const Order &order : orders)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(order.number())
                    .arg(order.status(), order.clientName(), order.clientPhone(), order.device(),
                         order.malfunction().trimmed())
                    .arg(order.agreedAmountKopecks());
    // Sorting makes the comparison independent of the order in which the orders are stored, while
    // duplicates still count.
    rows.sort();
    return rows;
}

} // namespace

class TestE2eCsv : public QObject {
    Q_OBJECT

private slots:
    void exportFromOneImportIntoAnother()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString password = QStringLiteral("correct horse 3");
        const QString seeded =
            e2e::seedAccount(server.baseUrl(), QStringLiteral("from@e2e.example"), password, 60);
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        CrmApi apiFrom(server.baseUrl());
        QVERIFY(run(apiFrom.signIn(QStringLiteral("from@e2e.example"), password)).ok());
        CrmApi apiTo(server.baseUrl());
        // Signed up without seeding, so this organisation starts with no orders and whatever it
        // holds later came from the import.
        QVERIFY(run(apiTo.signUp(QStringLiteral("to@e2e.example"), QStringLiteral("Второй сервис"), password))
                    .ok());

        MemoryClipboard clipboard;
        QmlDialogHost dialogs;
        // The import dialog is confirmed with the text it opened with.
        QObject::connect(&dialogs, &QmlDialogHost::openRequested,
                         [&dialogs](int requestId, DialogKind::Kind, const QVariant &inputs) {
                             // Answers the request under its own id, passing back the "text" entry
                             // of the inputs, wrapped the way the dialog host expects its values.
                             dialogs.finish(
                                 requestId,
                                 DialogHost::wrap(DialogHost::unwrap(inputs)->toObject().get(u"text")));
                         });

        OrdersPageState from;
        from.setApi(&apiFrom);
        // waitFor runs the event loop until the coroutine ends, so the orders are loaded before
        // the export reads them.
        QCoro::waitFor(from.load());
        QCOMPARE(from.totalOrders(), 60);
        OrderHandlers exporting;
        exporting.setPage(&from);
        exporting.setClipboard(&clipboard);
        QCoro::waitFor(exporting.exportOrders());
        // Comparing the whole history, not just looking for one entry, also fails the test if an
        // extra notice, such as an error, was shown.
        QCOMPARE(from.notices()->history(),
                 QStringList{QStringLiteral("CSV с 60 заказами скопирован в буфер")});

        OrdersPageState to;
        to.setApi(&apiTo);
        to.setDialogs(&dialogs);
        to.setUserName(QStringLiteral("Ольга"));
        QCoro::waitFor(to.load());
        QCOMPARE(to.totalOrders(), 0);
        OrderHandlers importing;
        importing.setPage(&to);
        importing.setClipboard(&clipboard);
        QCoro::waitFor(importing.importOrders());
        QCOMPARE(to.notices()->history(), QStringList{QStringLiteral("Импортировано заказов: 60")});

        // What the server holds now, read by a fresh client.
        const auto stored = run(apiTo.loadWorkspace());
        QVERIFY2(stored.ok(), qPrintable(stored.describe()));
        QCOMPARE(fingerprints(stored.value->orders()), fingerprints(from.workspace()->orders()));
        // The source is left out of the fingerprints because the import writes its own value
        // there.
        QCOMPARE(stored.value->orders().first().raw()[u"source"], json::Value(u"Импорт CSV"));
    }
};

QTEST_MAIN(TestE2eCsv)
#include "tst_e2e_csv.moc"
