// The booking settings dialog's working state without a window: what it shows for stored
// settings (including values it cannot offer), the checks of its fields, the services and hours
// lists, and the settings object it closes with. The request status dialog's state too.

#include "features/workspace/booking/appointment_status_dialog_state.h"
#include "features/workspace/booking/booking_settings.h"
#include "features/workspace/booking/booking_settings_dialog_state.h"
#include "features/workspace/dialog_host.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

namespace {

// Feeds stored settings as JSON text to the dialog's state object, edits them through its setters
// and compares shown texts, messages and the serialized answer with expected ones. OpenDialog
// carries most cases: it loads the settings, reads list rows by position, and its saved() runs the
// checks before asking for the answer. Row fields are addressed by one joined key, the row's own
// key plus a suffix, and the same keys come back from firstInvalid(). Messages under the fields
// are mostly read after a check has run, so the order edit, save, read matters. Slots ending in
// _data fill the table for the slot named without that ending.
json::Value parsed(const QByteArray &text)
{
    return json::parse(text);
}

// Lists the keys in the order the object holds them, without sorting, so a test can compare their
// places apart from their values.
QStringList keysOf(const json::Object &object)
{
    QStringList keys;
    for (qsizetype i = 0; i < object.size(); ++i)
        keys << object.keyAt(i).toString();
    return keys;
}

// A dialog opened on `settings`, its two lists watched by the model tester.
struct OpenDialog {
    // The members are built before this body runs, so both model testers are already attached and
    // also watch what setInputs() does to the lists.
    explicit OpenDialog(const QByteArray &settings)
    {
        state.setInputs(
            DialogHost::wrap(BookingSettingsDialogState::makeInputs(parsed(settings).toObject())));
    }
    // Finds the role number by its name, the reverse of how roleNames() maps them, so the tests
    // can use the same role names as a view.
    QVariant role(QAbstractItemModel *model, int row, const char *name) const
    {
        // A name that is no role gives -1. The model is then expected to answer with an invalid
        // QVariant, which service() and day() take as a sign to read a field text instead.
        const int role = model->roleNames().key(name, -1);
        return model->data(model->index(row, 0), role);
    }
    // A row's role ("fieldKey", "active", "removable"; "day", "dayEnabled"), or the text of one of
    // its fields by its suffix ("name", "duration", "price"; "start", "end").
    QString service(int row, const char *name)
    {
        // A role wins over a field. "active" is a role and its bool turns into "true" or "false";
        // "price" is none, so row s1 reads the text of "s1-price".
        const QVariant shown = role(state.services(), row, name);
        return shown.isValid() ? shown.toString() : state.text(fieldOf(state.services()->keyAt(row), name));
    }
    // Works as service() does, on the hours: "dayEnabled" comes from the model, while "start" in a
    // row keyed "1" reads the text of "1-start".
    QString day(int row, const char *name)
    {
        const QVariant shown = role(state.schedule(), row, name);
        return shown.isValid() ? shown.toString() : state.text(fieldOf(state.schedule()->keyAt(row), name));
    }
    // The row's key is looked up at the time of the call, so after a removal a row number means
    // the service that moved up into it. An empty string means the field has no message.
    QString serviceError(int row, const char *suffix)
    {
        return state.error(fieldOf(state.services()->keyAt(row), suffix));
    }
    QString dayError(int row, const char *suffix)
    {
        return state.error(fieldOf(state.schedule()->keyAt(row), suffix));
    }
    // Joins row key and suffix with a dash, "s1" and "price" to "s1-price". Tests that write such
    // keys out by hand for setValue() or firstInvalid() depend on this exact form.
    static QString fieldOf(const QString &rowKey, const char *suffix)
    {
        return rowKey + u'-' + QString::fromLatin1(suffix);
    }
    // Confirmed: the settings answered when every check passed.
    std::optional<json::Object> saved()
    {
        // A text from validate() means the save is refused. The call also leaves the messages
        // under the fields, which is why tests call saved() first and read serviceError() or
        // dayError() afterwards.
        if (!state.validate().isEmpty())
            return std::nullopt;
        // Dereferenced without a test of its own, since the checks have just passed on the line
        // above.
        return state.answerValue()->toObject();
    }

    // Must stay declared before the two testers: members are initialized in this order and the
    // testers take their models from it. Destruction runs the other way round, so the testers go
    // first.
    BookingSettingsDialogState state;
    // In QtTest mode a broken model rule, such as a row change announced wrongly, fails the test
    // that is running instead of just being logged.
    QAbstractItemModelTester servicesTester{state.services(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest};
    QAbstractItemModelTester scheduleTester{state.schedule(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest};
};

// Passes the checks as it stands, so in a test that edits the price alone a refused save can come
// from nothing but the price. It has no schedule, which does not stop a save.
const QByteArray oneService =
    R"({"title":"Запись","services":[{"id":"s1","name":"Диагностика","durationMinutes":30,"priceKopecks":0,"active":true}]})";

} // namespace

// QtTest runs each private slot as a test, once per table row where a _data slot exists. There is
// no shared setup; each test builds the state it needs, so nothing is carried from one row to the
// next.
class TestBookingSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    // What the dialog shows for stored values, including ones it cannot offer: the nearest value
    // it can write, or the default when nothing can be read.
    void shownValues_data()
    {
        // QFETCH finds a column by its name and needs exactly the type given here, so a change of
        // type has to be made in both slots.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("horizon");
        // A bare literal is stored by QtTest as a QString, so the settings need the explicit
        // QByteArray to match their column.
        QTest::newRow("nothing stored") << QByteArray("{}") << true << "" << 30 << "30";
        QTest::newRow("as written")
            << QByteArray(R"({"enabled":true,"title":"Т","slotIntervalMinutes":60,"horizonDays":14})") << true
            << "Т" << 60 << "14";
        // A stored null title is shown as empty text, not as the word null.
        QTest::newRow("only false closes")
            << QByteArray(R"({"enabled":false,"title":null})") << false << "" << 30 << "30";
        // The number 0 does not count as false, so booking stays open. A number as title is shown
        // as its digits.
        QTest::newRow("not a boolean stays open")
            << QByteArray(R"({"enabled":0,"title":5})") << true << "5" << 30 << "30";
        // 45.7 shows 45, where rounding would show 46. The interval cannot tell the two apart:
        // 120.9 ends at 120 either way, being the nearest one offered.
        QTest::newRow("fractions cut")
            << QByteArray(R"({"slotIntervalMinutes":120.9,"horizonDays":45.7})") << true << "" << 120 << "45";
        // Numbers held in strings are read as numbers, and blanks around them are ignored: " 60 "
        // becomes 60.
        QTest::newRow("numbers as text")
            << QByteArray(R"({"slotIntervalMinutes":"15","horizonDays":" 60 "})") << true << "" << 15 << "60";
        // 50 is 10 away from 60 but 20 away from 30, so 60 is shown. 365 is held at the upper
        // limit of 180 days.
        QTest::newRow("nearest interval, horizon held in range")
            << QByteArray(R"({"slotIntervalMinutes":50,"horizonDays":365})") << true << "" << 60 << "180";
        // 45 lies 15 away from both 30 and 60, and the smaller one is taken. A stored 0 is
        // readable, so it is raised to the limit 1 and does not fall back to the default 30.
        QTest::newRow("tie takes the smaller, horizon at least 1")
            << QByteArray(R"({"slotIntervalMinutes":45,"horizonDays":0})") << true << "" << 30 << "1";
        // A word and an array give no number at all, so both fields take their default instead of
        // a limit.
        QTest::newRow("unreadable") << QByteArray(R"({"slotIntervalMinutes":"полчаса","horizonDays":[1]})")
                                    << true << "" << 30 << "30";
    }
    void shownValues()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, enabled);
        QFETCH(QString, title);
        QFETCH(int, interval);
        QFETCH(QString, horizon);
        OpenDialog dialog(settings);
        QCOMPARE(dialog.state.enabled(), enabled);
        QCOMPARE(dialog.state.text("title"), title);
        QCOMPARE(dialog.state.interval(), interval);
        // Checks the index as well as the value: the label the index points at must name the same
        // number of minutes, so the list and interval() cannot drift apart.
        QCOMPARE(dialog.state.intervalLabels().at(dialog.state.intervalIndex()),
                 QString::number(interval) + " минут");
        QCOMPARE(dialog.state.text("horizon"), horizon);
        // Showing a corrected value is not an edit. With 50 stored and 60 shown the dialog still
        // counts as unchanged, so opening and closing it asks for no save.
        QVERIFY(!dialog.state.changed());
    }

    // Services and days as shown: missing values take their defaults, odd ones the nearest valid
    // value; entries that are not objects are left out.
    void shownRows()
    {
        // Five service entries give four rows, as the plain string is dropped. Of the four
        // schedule entries the number 3 is dropped, which leaves three.
        OpenDialog dialog(R"({"services":[
            {"id":"s1","name":"Экран","durationMinutes":90,"priceKopecks":150050,"active":true},
            {"id":"s2"},
            {"id":"s3","name":7,"durationMinutes":"45","priceKopecks":99.5,"active":"true"},
            {"id":"s4","durationMinutes":5,"priceKopecks":-100},
            "broken"],
          "schedule":[{"weekday":1,"enabled":true,"start":"09:00","end":"18:00"},{},{"weekday":9,"enabled":1},3]})");
        QCOMPARE(dialog.state.services()->rowCount(), 4);
        // Kopecks are shown as roubles with two decimals: 150050 gives "1500.50", and 99.5 is
        // rounded to 100 and gives "1.00". A duration of 5 is raised to 15 and a price of -100 to
        // 0. The text "true" does not switch a service on, nor does a missing value.
        const QStringList expected[] = {{"s1", "Экран", "90", "1500.50", "true"},
                                        {"s2", "", "60", "0.00", "false"},
                                        {"s3", "7", "45", "1.00", "false"},
                                        {"s4", "", "15", "0.00", "false"}};
        for (int row = 0; row < 4; ++row) {
            // Here the first value is the row key, which equals the stored id because these ids
            // are present and differ.
            const QStringList shown{dialog.service(row, "fieldKey"), dialog.service(row, "name"),
                                    dialog.service(row, "duration"), dialog.service(row, "price"),
                                    dialog.service(row, "active")};
            QCOMPARE(shown, expected[row]);
        }
        // The empty entry at position 1 counts as weekday 1 and so repeats the first one, which is
        // why both are keyed "#0" and "#1". Weekday 9 at position 2 becomes 2, which is unique and
        // stays the key.
        QCOMPARE(dialog.state.schedule()->rowCount(), 3);
        // A missing weekday is the entry's position, one outside 0-6 too; a repeated day keys its
        // fields by position.
        const QStringList days[] = {{"#0", "Пн", "true", "09:00", "18:00"},
                                    {"#1", "Пн", "false", "10:00", "19:00"},
                                    {"2", "Вт", "false", "10:00", "19:00"}};
        for (int row = 0; row < 3; ++row) {
            // An "enabled" of 1 shows as false, as with services: a day needs a real true. Missing
            // hours are shown as 10:00 to 19:00.
            const QStringList shown{dialog.day(row, "fieldKey"), dialog.day(row, "day"),
                                    dialog.day(row, "dayEnabled"), dialog.day(row, "start"),
                                    dialog.day(row, "end")};
            QCOMPARE(shown, days[row]);
        }
    }

    // The checks of the single fields, each with its own message.
    void fieldChecks_data()
    {
        // Names the check to call; the test maps it to a function of the booking namespace. An
        // empty message in the last column means the text is accepted.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Blanks are cut before counting, so three characters leave one letter, and a title needs
        // at least two.
        QTest::newRow("title of one letter") << "title"
                                             << " Я "
                                             << "Обязательное поле";
        QTest::newRow("title of two") << "title"
                                      << "Ок"
                                      << "";
        QTest::newRow("horizon 0") << "horizon"
                                   << "0"
                                   << "От 1 до 180 дней";
        QTest::newRow("horizon 181") << "horizon"
                                     << "181"
                                     << "От 1 до 180 дней";
        // Both limits belong to the range, and blanks around the number do not matter.
        QTest::newRow("horizon 180") << "horizon"
                                     << " 180 "
                                     << "";
        QTest::newRow("horizon 1") << "horizon"
                                   << "1"
                                   << "";
        // Typed text is judged more strictly than stored values: a stored 45.7 is cut to 45 on
        // opening, while a typed 30.5 is refused.
        QTest::newRow("horizon fraction") << "horizon"
                                          << "30.5"
                                          << "От 1 до 180 дней";
        QTest::newRow("horizon empty") << "horizon"
                                       << ""
                                       << "От 1 до 180 дней";
        QTest::newRow("name of one letter") << "name"
                                            << "  a "
                                            << "Укажите название";
        // Together with the rows for 480 and 481 this pins the range: 15 to 480 minutes, the upper
        // limit included.
        QTest::newRow("duration 14") << "duration"
                                     << "14"
                                     << "От 15 до 480 минут";
        QTest::newRow("duration 480") << "duration"
                                      << "480"
                                      << "";
        QTest::newRow("duration 481") << "duration"
                                      << "481"
                                      << "От 15 до 480 минут";
        QTest::newRow("duration in words") << "duration"
                                           << "час"
                                           << "От 15 до 480 минут";
        QTest::newRow("price -1") << "price"
                                  << "-1"
                                  << "Сумма от 0";
        // A comma is taken as the decimal sign, the way users of the Russian form type it.
        QTest::newRow("price with a comma") << "price"
                                            << "1500,5"
                                            << "";
        QTest::newRow("price 0") << "price"
                                 << "0"
                                 << "";
        QTest::newRow("price in words") << "price"
                                        << "бесплатно"
                                        << "Сумма от 0";
        QTest::newRow("price not finite") << "price"
                                          << "inf"
                                          << "Сумма от 0";
        QTest::newRow("time of one hour digit") << "time"
                                                << "9:00"
                                                << "ЧЧ:ММ";
        // The form alone: whether it is a time of day is the hours' own check (dayHours).
        QTest::newRow("time of the form out of range") << "time"
                                                       << "25:99"
                                                       << "";
        // Times are not trimmed before the check, unlike the title and the horizon, so one
        // trailing blank breaks the form.
        QTest::newRow("time with a blank") << "time"
                                           << "10:00 "
                                           << "ЧЧ:ММ";
        // A separate case from the blank, because a regular expression ending in $ also matches
        // just before a final line break.
        QTest::newRow("time with a line break") << "time"
                                                << "10:00\n"
                                                << "ЧЧ:ММ";
        // Arabic-Indic digits count as digits for Unicode-aware tests such as QChar::isDigit(), so
        // the form has to ask for 0 to 9 explicitly.
        QTest::newRow("time in other digits") << "time"
                                              << "١٠:٠٠"
                                              << "ЧЧ:ММ";
    }
    void fieldChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The last branch takes any name not listed before it, so a new field needs its own branch
        // here or its texts are judged as times.
        const QString shown = field == u"title"      ? booking::titleError(text)
                              : field == u"horizon"  ? booking::horizonError(text)
                              : field == u"name"     ? booking::serviceNameError(text)
                              : field == u"duration" ? booking::durationError(text)
                              : field == u"price"    ? booking::priceError(text)
                                                     : booking::timeError(text);
        QCOMPARE(shown, message);
    }

    // Saving writes the nine keys into the stored object: present keys keep their places, keys
    // the dialog does not know keep their values, missing ones go last in the order of the form.
    void saveKeepsUnknownKeysAndOrder()
    {
        // The stored order differs from the form's on purpose for the comparison below, and
        // unknown keys sit at three levels: "widget" in the settings, "note" in a day and "extra"
        // in a service.
        OpenDialog dialog(
            R"({"schedule":[{"weekday":1,"enabled":true,"start":"10:00","end":"19:00","note":"x"}],"widget":{"color":"red"},"title":"Старый",)"
            R"("services":[{"id":"s1","name":"Диагностика","durationMinutes":30,"priceKopecks":0,"active":true,"extra":[1]}],"enabled":false})");
        // setValue() takes the text as typed; the blanks are gone in the saved object.
        dialog.state.setValue("title", "  Запись онлайн  ");
        dialog.state.setValue("phone", " +7 900 ");
        dialog.state.setEnabled(true);
        // Index 3 is the interval of 120 minutes, as the saved object shows.
        dialog.state.setIntervalIndex(3);
        dialog.state.setValue("horizon", " 14 ");
        dialog.state.setValue("s1-name", " Диагностика платы ");
        dialog.state.setValue("s1-price", "1500,5");
        // A leading plus sign is accepted and is not kept: the saved duration is the number 45.
        dialog.state.setValue("s1-duration", "+45");
        const std::optional<json::Object> saved = dialog.saved();
        QVERIFY(saved);
        // The first five keys stand where they were stored, with "widget" among them. The other
        // five were missing and are appended, so even fields left empty, such as the address, get
        // a key.
        QCOMPARE(keysOf(*saved),
                 (QStringList{"schedule", "widget", "title", "services", "enabled", "description", "address",
                              "phone", "slotIntervalMinutes", "horizonDays"}));
        // Comparing the serialized bytes also pins the types and the nested order: the comma price
        // 1500,5 is written as the number 150050, and "note" and "extra" come back untouched
        // inside their entries.
        QCOMPARE(
            json::serialize(*saved),
            QByteArray(
                R"({"schedule":[{"weekday":1,"enabled":true,"start":"10:00","end":"19:00","note":"x"}],)"
                R"("widget":{"color":"red"},"title":"Запись онлайн",)"
                R"("services":[{"id":"s1","name":"Диагностика платы","durationMinutes":45,"priceKopecks":150050,"active":true,"extra":[1]}],)"
                R"("enabled":true,"description":"","address":"","phone":"+7 900","slotIntervalMinutes":120,"horizonDays":14})"));
    }

    // Values the dialog could not offer are written back as shown once the user saves; a day
    // switched off keeps its times unchecked, trimmed.
    void saveWritesShownValues()
    {
        // Nearly each value here is one the form shows differently: "50" as 60, 400.5 as 180, "90"
        // as 90 minutes, 99.5 kopecks as 1.00 and an "active" of 1 as off.
        OpenDialog dialog(
            R"({"title":"Запись","slotIntervalMinutes":"50","horizonDays":400.5,)"
            R"("services":[{"id":"s1","name":"Замена","durationMinutes":"90","priceKopecks":99.5,"active":1}],)"
            R"("schedule":[{"enabled":true},{"weekday":"3","enabled":false,"start":"9:00"}]})");
        // The weekday stored as the text "3" is read as 3, so the row's fields are keyed "3-start"
        // and "3-end".
        dialog.state.setValue("3-end", " 8 ");
        const std::optional<json::Object> saved = dialog.saved();
        // Should the save be refused, the log names the field that stopped it, not just that there
        // was no answer.
        QVERIFY2(saved, qPrintable(dialog.state.firstInvalid()));
        // The first day has no weekday and gets 0 from its position, appended after "enabled"
        // because the key was missing. For the second the weekday turns into a number in its old
        // place. Its "9:00" would fail the form check, but the day is off, so it is kept, and " 8
        // " is saved as "8".
        QCOMPARE(
            json::serialize(*saved),
            QByteArray(
                R"({"title":"Запись","slotIntervalMinutes":60,"horizonDays":180,)"
                R"("services":[{"id":"s1","name":"Замена","durationMinutes":90,"priceKopecks":100,"active":false}],)"
                R"("schedule":[{"enabled":true,"weekday":0,"start":"10:00","end":"19:00"},)"
                R"({"weekday":3,"enabled":false,"start":"9:00","end":"8"}],)"
                R"("enabled":true,"description":"","address":"","phone":""})"));
    }

    // Every failing field shows its message, the first one in the order the form shows them is
    // named for the view to scroll to, and nothing is answered; a day switched off is not checked.
    void refusedSaveNamesTheFirstField_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("addService");
        QTest::addColumn<QString>("first");
        // One failing field in total: "9:00" lacks an hour digit. The second day holds nonsense in
        // both fields but is switched off, so it must not count.
        const QByteArray days = R"("schedule":[{"weekday":1,"enabled":true,"start":"9:00","end":"19:00"},)"
                                R"({"weekday":2,"enabled":false,"start":"x","end":"y"}])";
        // The first service passes with two letters and the second fails with one. The comma at
        // the end lets this piece stand directly before the days.
        const QByteArray services = R"("services":[{"id":"s1","name":"Ок"},{"id":"s2","name":"Я"}],)";
        // Title, second service name and first start time all fail here, so the row shows which of
        // the three is named.
        QTest::newRow("title first") << QByteArray(R"({"title":"Я",)" + services + days + "}") << false
                                     << "title";
        // With an empty list there is no row to point at, so the list's own key "services" is
        // named and carries the message.
        QTest::newRow("no services before the hours")
            << QByteArray(R"({"title":"Запись",)" + days + "}") << false << "services";
        QTest::newRow("a service before the hours")
            << QByteArray(R"({"title":"Запись",)" + services + days + "}") << false << "s2-name";
        // Title and service pass, which leaves the hours as the one reason for the refusal.
        QTest::newRow("hours of a day switched on")
            << QByteArray(R"({"title":"Запись","services":[{"id":"s1","name":"Ок"}],)" + days + "}") << false
            << "1-start";
        // Added after the form opened, it still comes before the hours.
        QTest::newRow("a service added before the hours")
            << QByteArray(R"({"title":"Запись","services":[{"id":"s1","name":"Ок"}],)" + days + "}") << true
            << "service-1000-name";
    }
    void refusedSaveNamesTheFirstField()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, addService);
        QFETCH(QString, first);
        OpenDialog dialog(settings);
        if (addService) {
            // A fixed clock makes the new id predictable: 1000 gives "service-1000", the row key
            // the table expects.
            dialog.state.setClock([] { return qint64(1000); });
            // A new service comes with a valid name, so the name has to be emptied to make the row
            // fail.
            dialog.state.setValue(dialog.state.addService() + "-name", "");
        }
        // The checks run here and again inside saved(), so the test also shows that a second run
        // refuses in the same way.
        QVERIFY(!dialog.state.validate().isEmpty());
        QVERIFY(!dialog.saved());
        QCOMPARE(dialog.state.firstInvalid(), first);
        // The named field must carry a message itself, or the view would scroll to a place with
        // nothing to see.
        QCOMPARE(dialog.state.error(first).isEmpty(), false);
        if (dialog.state.schedule()->rowCount() == 2) {
            // The hours are marked even where an earlier field is the one named, so the checks do
            // not stop at the first failure. The end has no message, as 19:00 is fine and is not
            // compared with a start of the wrong form.
            QCOMPARE(dialog.dayError(0, "start"), QStringLiteral("ЧЧ:ММ"));
            QCOMPARE(dialog.dayError(0, "end"), QString());
            QCOMPARE(dialog.dayError(1, "start"), QString());
        }
    }

    // The hours of a day switched on must be times of day, and the day must end after it starts;
    // each message goes under its own field and the save is refused. A day switched off is not
    // checked at all.
    void dayHours_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startMessage");
        QTest::addColumn<QString>("endMessage");
        // Three messages for three stages: the form of the text, the range of the clock, and the
        // order of start and end. A field shows the first stage it fails.
        const QString range = QStringLiteral("От 00:00 до 23:59");
        const QString order = QStringLiteral("Позже начала");
        const QString form = QStringLiteral("ЧЧ:ММ");
        QTest::newRow("a working day") << true << "10:00"
                                       << "19:00"
                                       << ""
                                       << "";
        QTest::newRow("the whole day") << true << "00:00"
                                       << "23:59"
                                       << ""
                                       << "";
        // 25:99 has two digits on each side, so it passes the form and fails on the range.
        QTest::newRow("hour 25, minute 99") << true << "25:99"
                                            << "19:00" << range << "";
        QTest::newRow("24:00 is no time of day") << true << "10:00"
                                                 << "24:00"
                                                 << "" << range;
        // The hour is fine and the minute is one too many, so minutes are held to 59 on their own.
        QTest::newRow("minute 60") << true << "09:60"
                                   << "19:00" << range << "";
        QTest::newRow("one hour digit") << true << "9:00"
                                        << "19:00" << form << "";
        QTest::newRow("ends before it starts") << true << "10:00"
                                               << "09:00"
                                               << "" << order;
        // Equal times are refused as well; the end must be strictly later. The next row, 10:00 to
        // 10:01, is the shortest day that passes.
        QTest::newRow("ends as it starts") << true << "10:00"
                                           << "10:00"
                                           << "" << order;
        QTest::newRow("one minute long") << true << "10:00"
                                         << "10:01"
                                         << ""
                                         << "";
        // Both wrong: each field its own message, the order is not judged without a start.
        QTest::newRow("start out of range, end early") << true << "25:00"
                                                       << "09:00" << range << "";
        // Each field is judged for its range by itself, so a wrong start does not hide a wrong
        // end.
        QTest::newRow("both out of range") << true << "24:00"
                                           << "99:99" << range << range;
        QTest::newRow("day off, ends before it starts") << false << "10:00"
                                                        << "09:00"
                                                        << ""
                                                        << "";
        QTest::newRow("day off, out of range") << false << "25:99"
                                               << "24:00"
                                               << ""
                                               << "";
    }
    void dayHours()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, startMessage);
        QFETCH(QString, endMessage);
        // Starts from settings that pass, so whatever refuses the save comes from the hours put in
        // below.
        OpenDialog dialog(R"({"title":"Запись","services":[{"id":"s1","name":"Ок"}],)"
                          R"("schedule":[{"weekday":1,"enabled":true,"start":"10:00","end":"19:00"}]})");
        dialog.state.setValue("1-start", start);
        dialog.state.setValue("1-end", end);
        // Takes the row number 0, whereas the texts above are addressed by the row key "1", which
        // is the weekday.
        dialog.state.setDayEnabled(0, enabled);
        const std::optional<json::Object> saved = dialog.saved();
        QCOMPARE(dialog.dayError(0, "start"), startMessage);
        QCOMPARE(dialog.dayError(0, "end"), endMessage);
        // The start stands before the end in the form, so it is the one named when both have a
        // message.
        const QString first = !startMessage.isEmpty() ? QStringLiteral("1-start")
                              : !endMessage.isEmpty() ? QStringLiteral("1-end")
                                                      : QString();
        QCOMPARE(dialog.state.firstInvalid(), first);
        QCOMPARE(saved.has_value(), first.isEmpty());
        // Saved hours must equal the typed ones exactly. This covers a day switched off too: its
        // 25:99 and 24:00 are written back as they are.
        if (saved) {
            const json::Object day = saved->get(u"schedule").toArray()[0].toObject();
            QCOMPARE(day.get(u"start").toString(), start);
            QCOMPARE(day.get(u"end").toString(), end);
        }
    }

    // Moving the start back before the end takes the end's message away on the next check.
    void startMovedBeforeTheEnd()
    {
        OpenDialog dialog(R"({"title":"Запись","services":[{"id":"s1","name":"Ок"}],)"
                          R"("schedule":[{"weekday":1,"enabled":true,"start":"12:00","end":"11:00"}]})");
        QVERIFY(!dialog.saved());
        QCOMPARE(dialog.dayError(0, "end"), QStringLiteral("Позже начала"));
        // Only the start is edited, yet the message sits under the end. The next check has to
        // judge the end anew: 08:30 is before 11:00, so it passes.
        dialog.state.setValue("1-start", "08:30");
        QVERIFY(dialog.saved());
        QCOMPARE(dialog.dayError(0, "end"), QString());
    }

    // Price typed as 1500,5 is stored as 150050 kopecks; -1 refuses the save under the field.
    void priceOfAService()
    {
        OpenDialog dialog(oneService);
        dialog.state.setValue("s1-price", "-1");
        QVERIFY(!dialog.saved());
        // The message is looked up by row and the first failing field by key; both must lead to
        // the same price field.
        QCOMPARE(dialog.serviceError(0, "price"), QStringLiteral("Сумма от 0"));
        QCOMPARE(dialog.state.firstInvalid(), QStringLiteral("s1-price"));
        dialog.state.setValue("s1-price", " 1500,5 ");
        const std::optional<json::Object> saved = dialog.saved();
        QVERIFY(saved);
        // " 1500,5 " is trimmed, read as 1500.5 roubles and multiplied by 100, which gives 150050.
        QCOMPARE(saved->get(u"services").toArray()[0].toObject().get(u"priceKopecks"), json::Value(150050));
        QCOMPARE(dialog.serviceError(0, "price"), QString());
    }

    // Switching a day off takes its messages away with its check.
    void dayOffDropsItsMessages()
    {
        // "9" has the wrong form. The missing end is filled with its default, so the start is the
        // one field that fails.
        OpenDialog dialog(
            R"({"title":"Запись","services":[{"id":"s1","name":"Ок"}],"schedule":[{"weekday":1,"enabled":true,"start":"9"}]})");
        QVERIFY(!dialog.saved());
        QCOMPARE(dialog.dayError(0, "start"), QStringLiteral("ЧЧ:ММ"));
        dialog.state.setDayEnabled(0, false);
        // Read before any new check: switching the day off must clear the message at once, not at
        // the next save.
        QCOMPARE(dialog.dayError(0, "start"), QString());
        QCOMPARE(dialog.day(0, "dayEnabled"), QStringLiteral("false"));
        // The text "9" is still in the field, but the day is off, so it no longer stands in the
        // way.
        QVERIFY(dialog.saved());
    }

    // Services are removed down to one; the last cannot go, and its delete button says so.
    void lastServiceStays()
    {
        OpenDialog dialog(
            R"({"services":[{"id":"a","name":"Первая"},{"id":"b","name":"Вторая"},{"id":"c","name":"Третья"}]})");
        QCOMPARE(dialog.service(0, "removable"), QStringLiteral("true"));
        // Takes the row number. With row 1 gone, the third service moves up and is found at row 1
        // with its name intact.
        QVERIFY(dialog.state.removeService(1));
        QCOMPARE(dialog.service(1, "name"), QStringLiteral("Третья"));
        QVERIFY(dialog.state.removeService(0));
        QCOMPARE(dialog.state.services()->rowCount(), 1);
        // The remaining row was not edited itself, but its "removable" depends on the number of
        // rows, so it has to change along with the list.
        QCOMPARE(dialog.service(0, "removable"), QStringLiteral("false"));
        // The refusal is reported as false and leaves the row in place, as the key "c" on the next
        // line shows.
        QVERIFY(!dialog.state.removeService(0));
        QCOMPARE(dialog.service(0, "fieldKey"), QStringLiteral("c"));
        dialog.state.addService();
        QCOMPARE(dialog.service(0, "removable"), QStringLiteral("true"));
    }

    // A new service is written in the order of its keys, at the end of the list; two added within
    // one tick of the clock, or on an id the list already has, still get ids of their own.
    void newServicesGetTheirOwnIds()
    {
        // The stored id is exactly the one the fixed clock would give first, so the very first
        // addition already meets a clash.
        OpenDialog dialog(R"({"title":"Запись","services":[{"id":"service-1000","name":"Была"}]})");
        dialog.state.setClock([] { return qint64(1000); });
        // service-1000 is taken by the stored service, so the number goes up to 1001. The second
        // call starts from the same clock, finds both taken and gets 1002.
        QCOMPARE(dialog.state.addService(), QStringLiteral("service-1001"));
        QCOMPARE(dialog.state.addService(), QStringLiteral("service-1002"));
        QCOMPARE(dialog.state.services()->rowCount(), 3);
        QCOMPARE(dialog.service(2, "fieldKey"), QStringLiteral("service-1002"));
        // The defaults of a new service pass the checks, so it can be saved without being edited;
        // saved() below relies on that.
        QCOMPARE(dialog.service(2, "name"), QStringLiteral("Новая услуга"));
        QCOMPARE(dialog.service(2, "duration"), QStringLiteral("60"));
        QCOMPARE(dialog.service(2, "price"), QStringLiteral("0.00"));
        QCOMPARE(dialog.service(2, "active"), QStringLiteral("true"));
        const std::optional<json::Object> saved = dialog.saved();
        QVERIFY(saved);
        // Index 1 is the first one added, right after the stored service. The shown "0.00" goes
        // back to the number 0.
        QCOMPARE(
            json::serialize(saved->get(u"services").toArray()[1]),
            QByteArray(
                R"({"id":"service-1001","name":"Новая услуга","durationMinutes":60,"priceKopecks":0,"active":true})"));

        // The real clock.
        BookingSettingsDialogState real;
        // Works on a state that was given no inputs. Two calls in a row will often fall into the
        // same tick of the clock, and the ids must differ even then.
        const QString first = real.addService();
        const QString second = real.addService();
        QVERIFY(first.startsWith("service-") && second.startsWith("service-"));
        QVERIFY(first != second);
    }

    // Where ids or weekdays are missing or repeated, rows are told apart by their position: typing
    // into one never writes another.
    void repeatedKeysStayApart()
    {
        // Three troubles at once: the id "x" twice, one id missing, and one id that looks just
        // like the position key of the first row.
        OpenDialog dialog(
            R"({"title":"Запись","services":[{"id":"x","name":"Один"},{"id":"x","name":"Два"},{"name":"Три"},{"id":"#0","name":"Четыре"}],)"
            R"("schedule":[{"weekday":1,"enabled":true},{"weekday":1,"enabled":true},{"weekday":2}]})");
        QStringList keys;
        for (int row = 0; row < 4; ++row)
            keys << dialog.service(row, "fieldKey");
        // The fourth service is keyed by position as well; under its own id "#0" it would share
        // its fields with the first row.
        QCOMPARE(keys, (QStringList{"#0", "#1", "#2", "#3"}));
        QCOMPARE(dialog.day(0, "fieldKey"), QStringLiteral("#0"));
        QCOMPARE(dialog.day(1, "fieldKey"), QStringLiteral("#1"));
        // The weekday 2 occurs once, so this row keeps it as its key while the repeated ones go by
        // position.
        QCOMPARE(dialog.day(2, "fieldKey"), QStringLiteral("2"));
        // "#1" is a row key in both lists here. The suffixes "name" and "start" keep the two
        // fields apart.
        dialog.state.setValue("#1-name", "Второй");
        dialog.state.setValue("#1-start", "08:00");
        const std::optional<json::Object> saved = dialog.saved();
        QVERIFY(saved);
        const json::Array services = saved->get(u"services").toArray();
        // The neighbour with the same stored id keeps its name, so the edit reached one row.
        QCOMPARE(services[0].toObject().get(u"name").toString(), QStringLiteral("Один"));
        QCOMPARE(services[1].toObject().get(u"name").toString(), QStringLiteral("Второй"));
        const json::Array schedule = saved->get(u"schedule").toArray();
        // The first day shows the default start, although it has the same weekday as the edited
        // one.
        QCOMPARE(schedule[0].toObject().get(u"start").toString(), QStringLiteral("10:00"));
        QCOMPARE(schedule[1].toObject().get(u"start").toString(), QStringLiteral("08:00"));
    }

    // Every control counts as a change, and putting it back as it was is none: the texts of the
    // form and of the rows, the switches, the interval, the boxes of the days, and services added
    // or removed (an added one edited and removed again leaves nothing behind).
    void changedCoversEveryEdit_data()
    {
        QTest::addColumn<QString>("edit");
        // Each text serves as row name and as the value the test branches on, so a new edit needs
        // an entry here and a branch below.
        for (const char *edit : {"title", "switch", "interval", "service name", "service switch", "day box",
                                 "day time", "service added", "service removed", "added, edited, removed"})
            QTest::newRow(edit) << QString::fromLatin1(edit);
    }
    void changedCoversEveryEdit()
    {
        QFETCH(QString, edit);
        // 30 minutes is index 1 of the intervals, which is why that edit goes to 3 and back to 1.
        // The second service has no "active", so the switch is tried on the first.
        OpenDialog dialog(
            R"({"title":"Запись","slotIntervalMinutes":30,"services":[{"id":"s1","name":"Один","active":true},)"
            R"({"id":"s2","name":"Два"}],"schedule":[{"weekday":1,"enabled":true,"start":"10:00"}]})");
        BookingSettingsDialogState &state = dialog.state;
        QVERIFY(!state.changed());
        // A failing QVERIFY in here leaves the lambda, not the test, but is still recorded as a
        // failure. An empty `back` skips the second half; removing a stored service uses that, as
        // it has no step back here.
        const auto check = [&](const std::function<void()> &change, const std::function<void()> &back) {
            change();
            QVERIFY(state.changed());
            if (back) {
                back();
                QVERIFY(!state.changed());
            }
        };
        if (edit == u"title")
            check([&] { state.setValue("title", "Запись!"); }, [&] { state.setValue("title", "Запись"); });
        else if (edit == u"switch")
            check([&] { state.setEnabled(false); }, [&] { state.setEnabled(true); });
        else if (edit == u"interval")
            check([&] { state.setIntervalIndex(3); }, [&] { state.setIntervalIndex(1); });
        else if (edit == u"service name")
            check([&] { state.setValue("s2-name", "Три"); }, [&] { state.setValue("s2-name", "Два"); });
        else if (edit == u"service switch")
            check(
                [&] {
                    // Confirms that the switch reached the row, so the change is not merely
                    // reported by changed().
                    state.setServiceActive(0, false);
                    QCOMPARE(dialog.service(0, "active"), QStringLiteral("false"));
                },
                [&] { state.setServiceActive(0, true); });
        else if (edit == u"day box")
            check([&] { state.setDayEnabled(0, false); }, [&] { state.setDayEnabled(0, true); });
        else if (edit == u"day time")
            check([&] { state.setValue("1-start", "09:00"); }, [&] { state.setValue("1-start", "10:00"); });
        else if (edit == u"service added")
            check([&] { state.addService(); }, [&] { QVERIFY(state.removeService(2)); });
        else if (edit == u"service removed")
            check([&] { QVERIFY(state.removeService(0)); }, {});
        else
            check(
                [&] {
                    // The new row is number 2, after the two stored ones. Its edited name and
                    // switch must go with it, otherwise the dialog would still count as changed
                    // after the removal.
                    const QString key = state.addService();
                    state.setValue(key + "-name", "Новая");
                    state.setServiceActive(2, false);
                },
                [&] { QVERIFY(state.removeService(2)); });
    }

    // The status dialog offers the four statuses and closes with the chosen key, or with the
    // current one when nothing was chosen (also when it is outside the table).
    void statusDialog_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("shownIndex");
        QTest::addColumn<QString>("shownText");
        // -1 stands for no choice made; the other values are positions in the list of labels.
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("result");
        QTest::newRow("unchanged") << "confirmed" << 1 << "Подтверждена" << -1 << "confirmed";
        QTest::newRow("chosen") << "new" << 0 << "Новая" << 3 << "cancelled";
        // A status outside the table has no position, so the index is -1 and the stored key itself
        // is shown as text. Closing gives the same key back.
        QTest::newRow("unknown kept") << "odd" << -1 << "odd" << -1 << "odd";
        // Index 2 is the third status, so "odd" is replaced by "completed".
        QTest::newRow("unknown replaced") << "odd" << -1 << "odd" << 2 << "completed";
    }
    void statusDialog()
    {
        QFETCH(QString, current);
        QFETCH(int, shownIndex);
        QFETCH(QString, shownText);
        QFETCH(int, choose);
        QFETCH(QString, result);
        AppointmentStatusDialogState state;
        state.setInputs(DialogHost::wrap(AppointmentStatusDialogState::makeInputs(current)));
        // The order matters, since a choice is made by position: index 3 has to be the label of
        // "cancelled".
        QCOMPARE(state.statusLabels(), (QStringList{"Новая", "Подтверждена", "Завершена", "Отменена"}));
        QCOMPARE(state.statusIndex(), shownIndex);
        QCOMPARE(state.statusText(), shownText);
        // Also called with -1 where nothing is chosen, and that must leave the current status as
        // it was.
        state.setStatusIndex(choose);
        // Changed means that the answer differs from the status the dialog was opened with, here
        // taken straight from the table.
        QCOMPARE(state.changed(), result != current);
        QCOMPARE(state.validate(), QString());
        QCOMPARE(state.answerValue()->toString(), result);
    }
};

// Supplies main() with a QCoreApplication, so the tests run on a machine without a display.
QTEST_GUILESS_MAIN(TestBookingSettingsDialog)
#include "tst_booking_settings_dialog.moc"
