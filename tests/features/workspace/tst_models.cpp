// Every list model of the app under QAbstractItemModelTester: filled, changed row by row and
// emptied through its own API, each step reported with the signals a view needs (rows inserted,
// removed or changed; a reset only where the model says it resets), every role readable on every
// row, and `count` in step with the rows.

#include "domain/order_record.h"
#include "features/workspace/booking/booking_settings_models.h"
#include "features/workspace/orders/orders_list_model.h"
#include "features/workspace/payments/payment_editor_dialog_state.h"
#include "features/workspace/section_overview.h"
#include "features/workspace/spreadsheets/filled_cells_model.h"
#include "order_rows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One call of a model's API and what it leaves.
struct Step {
    // Starts the failure messages, which is how a failing step is found within its model's row.
    QString what;
    // Acts on the model through a raw pointer, so it may run only while the Subject that owns the
    // model is alive.
    std::function<void()> run;
    // The rows the model must hold after the call, compared with both rowCount() and the `count`
    // property.
    int rows;
    // The row the step changes in place (dataChanged, nothing inserted or removed); -1: none.
    int changedRow = -1;
    // The model's own word: this call replaces everything at once.
    bool reset = false;
};

// A model with what it reads from, and the steps that fill, change and empty it.
struct Subject {
    // Keeps the model alive for the steps, which capture only a plain pointer to it.
    std::shared_ptr<QAbstractItemModel> model;
    // The map of dialog fields for the two booking models, empty for the rest. A shared_ptr<void>
    // still destroys the map as its real type.
    std::shared_ptr<void> source;
    // Run in order on one model, each step starting from what the one before left. The list must
    // not be empty, because the test reads its last entry.
    QList<Step> steps;
};
using MakeSubject = Subject (*)();

// The id is the title, so a row keeps its identity when only its subtitle or its tap handler
// changes. The handler itself does nothing: the steps care only whether there is one.
OverviewRow overviewRow(const QString &title, const QString &subtitle, bool tappable = false)
{
    OverviewRow row;
    row.title = title;
    row.subtitle = subtitle;
    row.icon = QStringLiteral("inventory_2");
    row.id = title;
    if (tappable)
        row.onTap = [] {
        };
    return row;
}

// Each step hands over a whole list, and the model has to work out what differs and report just
// that.
Subject overviewRows()
{
    auto model = std::make_shared<OverviewRowsModel>();
    OverviewRowsModel *m = model.get();
    // Titles come from the position, so two lists differ only in subtitles, length and the row
    // that has a handler. The default -1 matches no position and leaves every row without one.
    const auto rows = [](const QStringList &subtitles, int tappable = -1) {
        QList<OverviewRow> list;
        for (int i = 0; i < subtitles.size(); ++i)
            list << overviewRow(QStringLiteral("Позиция %1").arg(i), subtitles[i], i == tappable);
        return list;
    };
    return {model,
            {},
            {{"fill",
              [=] {
                  m->setRows(rows({"1", "2", "3"}));
              },
              3},
             {"first row",
              [=] {
                  m->setRows(rows({"1*", "2", "3"}));
              },
              3, 0},
             {"middle row",
              [=] {
                  m->setRows(rows({"1*", "2*", "3"}));
              },
              3, 1},
             {"last row",
              [=] {
                  m->setRows(rows({"1*", "2*", "3*"}));
              },
              3, 2},
             {"a row becomes tappable",
              [=] {
                  // The texts equal those of the step before and only row 1 gains a handler, so a
                  // comparison by text alone would miss this change.
                  m->setRows(rows({"1*", "2*", "3*"}, 1));
              },
              3, 1},
             {"two more",
              [=] {
                  // Row 1 stays tappable, so the step adds two rows at the end and alters none of
                  // the old ones.
                  m->setRows(rows({"1*", "2*", "3*", "4", "5"}, 1));
              },
              5},
             {"down to one", [=] { m->setRows(rows({"1*"})); }, 1},
             {"empty", [=] { m->setRows({}); }, 0}}};
}

Subject overviewMetrics()
{
    auto model = std::make_shared<OverviewMetricsModel>();
    OverviewMetricsModel *m = model.get();
    // A label depends only on the position, so changing one value alters one tile and a longer
    // list adds tiles at the end.
    const auto metrics = [](const QStringList &values) {
        QList<OverviewMetric> list;
        for (int i = 0; i < values.size(); ++i)
            list << OverviewMetric{QStringLiteral("Показатель %1").arg(i), values[i]};
        return list;
    };
    return {model,
            {},
            {{"fill",
              [=] {
                  m->setMetrics(metrics({"1", "2", "3"}));
              },
              3},
             {"first tile",
              [=] {
                  m->setMetrics(metrics({"10", "2", "3"}));
              },
              3, 0},
             {"last tile",
              [=] {
                  m->setMetrics(metrics({"10", "2", "30"}));
              },
              3, 2},
             {"one more",
              [=] {
                  // The first three tiles are repeated as they were, so only the fourth is new.
                  m->setMetrics(metrics({"10", "2", "30", "4"}));
              },
              4},
             {"down to two",
              [=] {
                  // Dropping the last two tiles must be reported as removed rows, since this step
                  // does not allow a reset.
                  m->setMetrics(metrics({"10", "2"}));
              },
              2},
             {"empty", [=] { m->setMetrics({}); }, 0}}};
}

Subject overviewActions()
{
    auto model = std::make_shared<OverviewActionsModel>();
    OverviewActionsModel *m = model.get();
    // At most one action gets a handler. The default -1 gives none, so the first fill has two
    // actions without one.
    const auto actions = [](int count, int enabled = -1) {
        QList<OverviewAction> list;
        for (int i = 0; i < count; ++i) {
            OverviewAction action;
            action.label = QStringLiteral("Действие %1").arg(i);
            action.icon = QStringLiteral("add");
            action.id = action.label;
            if (i == enabled)
                action.onPressed = [] {
                };
            list << action;
        }
        return list;
    };
    // Moving the handler from action 1 to action 0 alters two rows, while a step can name only
    // one. That step therefore names none and is checked for its row count, its roles and the
    // absence of a reset.
    return {model,
            {},
            {{"fill", [=] { m->setActions(actions(2)); }, 2},
             {"second enabled", [=] { m->setActions(actions(2, 1)); }, 2, 1},
             {"first enabled instead", [=] { m->setActions(actions(2, 0)); }, 2},
             {"one more", [=] { m->setActions(actions(3, 0)); }, 3},
             {"empty", [=] { m->setActions({}); }, 0}}};
}

// Tells the two ways in apart: setOrders may reset, as for a new filter, while updateOrders must
// reach the new list by row signals even when it goes to empty and back.
Subject ordersList()
{
    auto model = std::make_shared<OrdersListModel>();
    OrdersListModel *m = model.get();
    // A fixed moment keeps the orders and their times the same on every run.
    const Instant now = Instant(std::chrono::seconds(1'800'000'000));
    return {model,
            {},
            {{"fill (a new filter)",
              [=] {
                  // The part before the colon stays the same through an edit and the part after it
                  // changes: "a:x" becoming "a:y" is expected as a change of row 0, not as one row
                  // removed and another inserted.
                  m->setOrders(ordersOf({"a:x", "b:x", "c:x"}), now);
              },
              3, -1, true},
             {"first edited",
              [=] {
                  m->updateOrders(ordersOf({"a:y", "b:x", "c:x"}), now);
              },
              3, 0},
             {"middle edited",
              [=] {
                  m->updateOrders(ordersOf({"a:y", "b:y", "c:x"}), now);
              },
              3, 1},
             {"last edited",
              [=] {
                  m->updateOrders(ordersOf({"a:y", "b:y", "c:y"}), now);
              },
              3, 2},
             {"new in front",
              [=] {
                  // The three old orders move down by one unchanged, so a comparison by position
                  // would wrongly see all of them as edited.
                  m->updateOrders(ordersOf({"n:x", "a:y", "b:y", "c:y"}), now);
              },
              4},
             {"one gone",
              [=] {
                  // "b:y" leaves from the middle while its neighbours stay as they were.
                  m->updateOrders(ordersOf({"n:x", "a:y", "c:y"}), now);
              },
              3},
             {"another time", [=] { m->setNow(now + std::chrono::hours(24)); }, 3},
             {"empty", [=] { m->updateOrders({}, now); }, 0},
             {"again", [=] { m->updateOrders(ordersOf({"a:x"}), now); }, 1},
             {"empty filter", [=] { m->setOrders({}, now); }, 0, -1, true}}};
}

json::Object service(const QString &id)
{
    return json::Object{{u"id", id}, {u"name", u"Диагностика"}, {u"durationMinutes", 30}, {u"active", true}};
}

Subject bookingServices()
{
    // The dialog's fields, as the model reads them.
    auto fields = std::make_shared<QVariantMap>();
    // The model asks for field values through this function, so a later write to the map is
    // visible to it without another reset.
    auto model =
        std::make_shared<BookingServicesModel>([fields](const QString &key) { return fields->value(key); });
    BookingServicesModel *m = model.get();
    return {model,
            fields,
            {{"open",
              [=] {
                  m->reset({service(QStringLiteral("s1")), service(QStringLiteral("s2"))});
              },
              2, -1, true},
             {"a switch flipped",
              [=] {
                  // The field is written before the model is told: activeChanged makes views read
                  // the role again, and they must find the new value by then.
                  fields->insert(m->keyAt(1) + QStringLiteral("-active"), false);
                  m->activeChanged(1);
                  // The service itself was created active, so false can only have come from the
                  // field.
                  QCOMPARE(m->data(m->index(1), BookingServicesModel::ActiveRole), QVariant(false));
              },
              2, 1},
             {"added", [=] { m->append(service(QStringLiteral("s3"))); }, 3},
             {"first removed", [=] { QVERIFY(m->remove(0)); }, 2},
             {"down to the only one", [=] { QVERIFY(m->remove(1)); }, 1},
             {"the only one stays", [=] { QVERIFY(!m->remove(0)); }, 1},
             {"past the end", [=] { QVERIFY(!m->remove(5)); }, 1},
             {"added to the only one", [=] { m->append(service(QStringLiteral("s4"))); }, 2},
             {"opened on none", [=] { m->reset({}); }, 0, -1, true}}};
}

Subject bookingSchedule()
{
    auto fields = std::make_shared<QVariantMap>();
    auto model =
        std::make_shared<BookingScheduleModel>([fields](const QString &key) { return fields->value(key); });
    BookingScheduleModel *m = model.get();
    // Weekday 0 starts switched off and the other six on, all with the same hours.
    QList<json::Object> week;
    for (int weekday = 0; weekday < 7; ++weekday)
        week << json::Object{
            {u"weekday", weekday}, {u"enabled", weekday != 0}, {u"start", u"10:00"}, {u"end", u"19:00"}};
    // The opening step comes first, then one step for each of the seven rows, so the first and
    // last rows are covered as well as the middle ones.
    QList<Step> steps{{"open", [=] { m->reset(week); }, 7, -1, true}};
    for (int row = 0; row < 7; ++row)
        steps << Step{QStringLiteral("day %1 switched").arg(row),
                      [=] {
                          // Even rows are set on and odd rows off. Row 0 goes from off to on and
                          // row 1 from on to off, while row 2 gets the value it already had and
                          // must still be reported when enabledChanged is called.
                          fields->insert(m->keyAt(row) + QStringLiteral("-enabled"), row % 2 == 0);
                          m->enabledChanged(row);
                      },
                      7, row};
    steps << Step{"opened on none", [=] { m->reset({}); }, 0, -1, true};
    return {model, fields, steps};
}

// This model has no step that allows a reset, so even replacing all labels has to be reported by
// rows.
Subject paymentChoices()
{
    auto model = std::make_shared<PaymentChoicesModel>();
    PaymentChoicesModel *m = model.get();
    return {model,
            {},
            {{"fill",
              [=] {
                  m->setLabels({"Основная", "Сейф"});
              },
              2},
             {"other choices",
              [=] {
                  // The new label lands between the two old ones. Whether the model inserts it
                  // there or rewrites row 1 and adds a row at the end is left open: the step asks
                  // for three rows and no reset.
                  m->setLabels({"Основная", "Терминал", "Сейф"});
              },
              3},
             {"empty", [=] { m->setLabels({}); }, 0},
             {"again", [=] { m->setLabels({"Без привязки к заказу"}); }, 1}}};
}

Subject filledCells()
{
    auto model = std::make_shared<FilledCellsModel>();
    FilledCellsModel *m = model.get();
    return {model,
            {},
            {{"open",
              [=] {
                  // Opens on two filled cells, one text and one number, so the role check also
                  // covers a value that is not a string.
                  m->reset(json::Object{{u"0:0", u"a"}, {u"2:1", 5}});
              },
              2, -1, true},
             {"cell between", [=] { m->setCell(QStringLiteral("1:0"), u"b"); }, 3},
             {"first cell changed",
              [=] {
                  // Setting a key that is already there changes its row in place and keeps the
                  // count at 3, whereas setCell on a new key adds a row.
                  m->setCell(QStringLiteral("0:0"), u"A");
                  QCOMPARE(m->data(m->index(0), FilledCellsModel::TextRole), QVariant(QStringLiteral("A")));
              },
              3, 0},
             {"cell in front", [=] { m->setCell(QStringLiteral("0:10"), u"k"); }, 4},
             {"one removed", [=] { m->removeCell(QStringLiteral("1:0")); }, 3},
             {"one never there", [=] { m->removeCell(QStringLiteral("9:9")); }, 3},
             {"all removed",
              [=] {
                  // These are the three keys left after "1:0" went. Their signals are gathered as
                  // one step, which is judged on ending with no rows and without a reset.
                  m->removeCell(QStringLiteral("0:0"));
                  m->removeCell(QStringLiteral("0:10"));
                  m->removeCell(QStringLiteral("2:1"));
              },
              0},
             {"opened on none", [=] { m->reset(json::Object()); }, 0, -1, true}}};
}

} // namespace

// Lets a test data column carry the function pointer and QFETCH read it back. The macro
// specializes a template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(MakeSubject)

class TestModels : public QObject {
    Q_OBJECT

private slots:
    void conforms_data()
    {
        // The column holds the function that makes a subject, not the subject, so each model is
        // created within its own run and starts out empty.
        QTest::addColumn<MakeSubject>("make");
        QTest::newRow("OverviewRowsModel") << &overviewRows;
        QTest::newRow("OverviewMetricsModel") << &overviewMetrics;
        QTest::newRow("OverviewActionsModel") << &overviewActions;
        QTest::newRow("OrdersListModel") << &ordersList;
        QTest::newRow("BookingServicesModel") << &bookingServices;
        QTest::newRow("BookingScheduleModel") << &bookingSchedule;
        QTest::newRow("PaymentChoicesModel") << &paymentChoices;
        QTest::newRow("FilledCellsModel") << &filledCells;
    }
    void conforms()
    {
        QFETCH(MakeSubject, make);
        const Subject subject = make();
        QAbstractItemModel *model = subject.model.get();
        // Attached before the first step so that it watches every signal. In QtTest mode a broken
        // model rule is recorded as a failure of the current test.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 0);
        const QHash<int, QByteArray> roles = model->roleNames();
        // Without this, a model with no roles would pass the role loop below with nothing checked.
        QVERIFY(!roles.isEmpty());
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

        for (const Step &step : subject.steps) {
            // Each step is judged on its own signals only; a reset left over from the opening step
            // would fail the next one.
            resets.clear();
            changed.clear();
            inserted.clear();
            removed.clear();
            step.run();
            // A failed check inside a step returns only from that step's lambda, so the failure
            // has to be looked up here to end the test.
            if (QTest::currentTestFailed())
                return;
            const QByteArray what = step.what.toUtf8();
            QVERIFY2(model->rowCount() == step.rows,
                     (what + ": " + QByteArray::number(model->rowCount()) + " rows").constData());
            // Views in QML read the count as a property. A model without it would give 0 here and
            // fail at its first filled step.
            QVERIFY2(model->property("count").toInt() == step.rows, what.constData());
            // The reset flag permits a reset but does not demand one; without the flag any reset
            // fails the step.
            QVERIFY2(step.reset || resets.isEmpty(),
                     (what + ": reset instead of changed by rows").constData());
            // A change in place needs two things: no rows inserted or removed, and a dataChanged
            // signal that reaches the row.
            if (step.changedRow >= 0) {
                QVERIFY2(inserted.isEmpty() && removed.isEmpty(),
                         (what + ": rows inserted or removed").constData());
                bool covered = false;
                for (const QList<QVariant> &signal : std::as_const(changed)) {
                    const auto first = signal[0].value<QModelIndex>();
                    const auto last = signal[1].value<QModelIndex>();
                    // The reported range may be wider than the change: rows 0 to 2 cover a change
                    // of row 1. One covering signal among several is enough.
                    covered = covered || (first.row() <= step.changedRow && step.changedRow <= last.row());
                }
                QVERIFY2(covered, (what + ": the row was not reported changed").constData());
            }
            // An invalid value would reach a delegate as undefined, so even a role with nothing to
            // show must return a valid one.
            for (int row = 0; row < model->rowCount(); ++row) {
                for (auto role = roles.cbegin(); role != roles.cend(); ++role)
                    QVERIFY2(
                        model->data(model->index(row, 0), role.key()).isValid(),
                        (what + ": row " + QByteArray::number(row) + " role " + role.value()).constData());
            }
            // One past the end must give no index; on an empty model this asks for row 0.
            QVERIFY2(!model->index(model->rowCount(), 0).isValid(), what.constData());
        }
        QCOMPARE(model->rowCount(), subject.steps.last().rows);
    }
};

QTEST_MAIN(TestModels)
#include "tst_models.moc"
