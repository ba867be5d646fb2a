// Create a spreadsheet and fill three cells through the real app root against the real server,
// then reload: the row counts the three cells and the server holds them.

#include "../server/api_call.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/orders/orders_page_state.h"
#include "server_process.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using e2e::findItem;
using e2e::type;

// Creates a spreadsheet, fills part of a column from the keyboard, saves, reloads and compares the
// cells with what the server stores. The new spreadsheet is expected at the top of the list, so
// row 0 and element 0 of the stored array both stand for it. Enter has a different effect in each
// place: it confirms the name, goes to a typed address, commits a cell value, or saves when the
// title has the focus.
class TestE2eSpreadsheets : public QObject {
    Q_OBJECT

private slots:
    void createFillReload()
    {
        const QString email = QStringLiteral("sheets@e2e.example");
        const QString password = QStringLiteral("correct horse 3");
        e2e::Journey journey;
        const QString opened = journey.open(email, password, 3);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QQuickWindow *window = journey.root.window.data();
        OrdersPageState *controller = journey.root.controller;
        controller->setSection(QStringLiteral("Таблицы"));
        const auto rowAt = [window](int index) {
            return e2e::sectionRowAt(window, index);
        };
        QTRY_VERIFY(rowAt(0));
        // Taken only once a row is on screen, so the workspace has loaded. The seed may bring
        // spreadsheets of its own, so the final check is for one more than this number.
        const int before = controller->workspace()->snapshot()[u"spreadsheets"].toArray().size();

        // Create: the action, then a name typed over the suggested one and Enter.
        const QList<QQuickItem *> actions =
            e2e::visibleItems(window->contentItem(), QStringLiteral("sectionAction"));
        QCOMPARE(actions.size(), 1);
        QQuickItem *create = actions.first();
        QCOMPARE(create->property("text").toString(), QStringLiteral("Создать таблицу"));
        e2e::clickCentre(window, create);
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findItem(window, QStringLiteral("nameField"))) &&
                    name->property("input").value<QQuickItem *>()->hasActiveFocus());
        QMetaObject::invokeMethod(name->property("input").value<QQuickItem *>(), "selectAll");
        // The spaces around the name are deliberate: the notice, the row and the title are all
        // expected to show it trimmed, as "Shifts".
        type(window, QStringLiteral(" Shifts "));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Таблица «Shifts» создана")), 20000);
        QTRY_VERIFY(!findItem(window, QStringLiteral("nameField")));

        // Fill: the new spreadsheet is the first row; a column typed value by value with Enter.
        QTRY_VERIFY(rowAt(0) && rowAt(0)->property("title").toString() == u"Shifts");
        e2e::clickCentre(window, rowAt(0));
        QQuickItem *cell = nullptr;
        QTRY_VERIFY((cell = findItem(window, QStringLiteral("cellField"))) && cell->isVisible());
        QQuickItem *title = findItem(window, QStringLiteral("titleField"));
        QTRY_VERIFY(title->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(cell->hasActiveFocus());
        QMetaObject::invokeMethod(cell, "selectAll");
        // The address is typed in lower case and must still lead to column B, row 2.
        type(window, QStringLiteral("b2"));
        QTest::keyClick(window, Qt::Key_Return);
        // Each Enter stores the value and moves one row down, so 10 lands in B2, 20 in B3 and the
        // formula in B4, without an address being typed again.
        for (const QString &value : {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("=B2+B3")}) {
            type(window, value);
            QTest::keyClick(window, Qt::Key_Return);
        }
        // Enter in the title saves.
        title->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->notices()->history().contains(QStringLiteral("Таблица сохранена")), 20000);

        // Reload with the keyboard: the row counts the three cells.
        QTest::keyClick(window, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->loading(), 20000);
        QTRY_VERIFY(rowAt(0) && rowAt(0)->property("subtitle").toString() == u"Заполнено ячеек: 3");
        QCOMPARE(rowAt(0)->property("title").toString(), QStringLiteral("Shifts"));

        const auto stored = run(journey.reader->loadWorkspace());
        QVERIFY2(stored.ok(), qPrintable(stored.describe()));
        const json::Array spreadsheets = stored.value->snapshot()[u"spreadsheets"].toArray();
        QCOMPARE(spreadsheets.size(), before + 1);
        const json::Object cells =
            spreadsheets[0].toObject()[u"sheets"].toArray()[0].toObject()[u"cells"].toObject();
        // The keys are row:column counted from zero, so B2 is "1:1" and B4 is "3:1". The formula
        // is stored as typed, not as its result 30. Comparing the whole serialized object also
        // rules out extra cells.
        QCOMPARE(json::serialize(cells), QByteArray(R"({"1:1":"10","2:1":"20","3:1":"=B2+B3"})"));
    }
};

QTEST_MAIN(TestE2eSpreadsheets)
#include "tst_e2e_spreadsheets.moc"
