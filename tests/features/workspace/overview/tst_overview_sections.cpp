// The sections "Клиенты", "Отчёты" and "Настройки", computed from a page that loaded its
// workspace from a loopback server.

#include "domain/money.h"
#include "features/workspace/overview/organization_profile.h"
#include "features/workspace/section_builder.h"
#include "section_fixtures.h"

#include <QtTest>

#include <limits>
#include <utility>

using fixtures::LoadedPage;
using fixtures::OrderFields;

namespace {

// Flattens each row into one line so a whole section compares in a single check, order included. A
// row with a tap handler gains a "|tap" suffix; the expected texts here carry none, so a row that
// becomes tappable fails the comparison.
QStringList rowTexts(const SectionView &view)
{
    QStringList lines;
    for (const OverviewRow &row : view.rows)
        lines << row.title + u'|' + row.subtitle + u'|' + row.icon +
                     (row.onTap ? QStringLiteral("|tap") : QString());
    return lines;
}

// Joins each metric as label=value in the order the section lists them, so a swapped pair of
// metrics fails just as a wrong figure does.
QStringList metricTexts(const SectionView &view)
{
    QStringList lines;
    for (const OverviewMetric &metric : view.metrics)
        lines << metric.label + u'=' + metric.value;
    return lines;
}

// Builds one section by its displayed title from the loaded page. The title is the lookup key, so
// it has to match the section's Russian name exactly; isDark matters only to the tests that read
// the theme metric.
SectionView section(const LoadedPage &loaded, const QString &title, bool isDark = false)
{
    const SectionContent content = buildSection(*loaded.page, title, nullptr, isDark);
    // The view is meant to be read only once the content is Ready. Q_ASSERT expands to nothing
    // when Qt's debug checks are off, and then it is the callers' comparisons that catch a section
    // in another phase.
    Q_ASSERT(content.phase == SectionContent::Phase::Ready);
    return content.view;
}

// Sets only what the clients section is tested on: the phone identifies the client, the date
// decides which order is newest, and the name is what gets shown. The remaining fields keep the
// defaults of OrderFields.
OrderFields order(int number, const char *createdAt, const char *name, const char *phone)
{
    OrderFields fields;
    fields.number = number;
    fields.createdAt = createdAt;
    fields.clientName = name;
    fields.clientPhone = phone;
    return fields;
}

} // namespace

// Lets addColumn and QFETCH carry a list of orders, since test table cells go through Qt's
// meta-type system. The macro specializes a Qt template, so it must stay in the global namespace,
// outside the unnamed one, and before the first use of the type.
Q_DECLARE_METATYPE(QList<OrderFields>)

class TestOverviewSections : public QObject {
    Q_OBJECT

private slots:
    void clients_data()
    {
        QTest::addColumn<QList<OrderFields>>("orders");
        QTest::addColumn<QStringList>("metrics");
        QTest::addColumn<QStringList>("rows");
        // With nothing to count, both metrics are still present and read 0, while the row list is
        // empty rather than holding a placeholder row.
        QTest::newRow("no orders") << QList<OrderFields>{}
                                   << QStringList{QStringLiteral("Клиентов=0"), QStringLiteral("Заказов=0")}
                                   << QStringList{};
        // The phone is the key exactly as stored: a space or a plus makes another client.
        QTest::newRow("phones differing by a space or a plus")
            << QList<OrderFields>{order(1, "2025-01-01T10:00:00Z", "Анна", "+79001234567"),
                                  order(2, "2025-01-02T10:00:00Z", "Анна", "+7 9001234567"),
                                  order(3, "2025-01-03T10:00:00Z", "Анна", "79001234567")}
            << QStringList{QStringLiteral("Клиентов=3"), QStringLiteral("Заказов=3")}
            << QStringList{QStringLiteral("Анна|79001234567|person"),
                           QStringLiteral("Анна|+7 9001234567|person"),
                           QStringLiteral("Анна|+79001234567|person")};
        // Stored oldest first: the page holds them newest first, so the newest order names the
        // client whatever the stored order.
        QTest::newRow("same phone, the newest name wins")
            << QList<OrderFields>{order(1, "2025-01-01T10:00:00Z", "Аня", "+79001234567"),
                                  order(2, "2025-02-01T10:00:00Z", "Иван", "+79990000000"),
                                  order(3, "2025-03-01T10:00:00Z", "Анна Петровна", "+79001234567")}
            << QStringList{QStringLiteral("Клиентов=2"), QStringLiteral("Заказов=3")}
            << QStringList{QStringLiteral("Анна Петровна|+79001234567|person"),
                           QStringLiteral("Иван|+79990000000|person")};
    }
    // Clients are derived from the orders alone: three orders with two distinct phones give
    // "Клиентов=2" and "Заказов=3". Rows follow each client's newest order, so a March order puts
    // its client above one last seen in February.
    void clients()
    {
        QFETCH(QList<OrderFields>, orders);
        QFETCH(QStringList, metrics);
        QFETCH(QStringList, rows);
        LoadedPage loaded(fixtures::workspaceJson(orders));
        const SectionView view = section(loaded, QStringLiteral("Клиенты"));
        QCOMPARE(metricTexts(view), metrics);
        QCOMPARE(rowTexts(view), rows);
        QVERIFY(view.actions.isEmpty());
    }

    // Each entry of "counts" belongs to the status at the same position in the label list of
    // reports(), so every row needs exactly eight. In the mixed row the entries add up to 5 of 6
    // orders because "archived" has no line, yet its 5000 kopecks are in the total: 150050 +
    // 100000 + 5000 = 255050, shown as 2 550,50 ₽.
    void reports_data()
    {
        QTest::addColumn<QList<OrderFields>>("orders");
        QTest::addColumn<QStringList>("metrics");
        QTest::addColumn<QStringList>("counts");
        // Amounts are in kopecks, so 100 here is one rouble in the "Получено" metric.
        const auto withStatus = [](int number, const char *status, qint64 paid) {
            OrderFields fields;
            fields.number = number;
            fields.status = status;
            fields.paidKopecks = paid;
            return fields;
        };
        // A status without orders keeps its line with a zero count, hence eight equal texts
        // instead of an empty list.
        QTest::newRow("no orders") << QList<OrderFields>{}
                                   << QStringList{QStringLiteral("Все заказы=0"),
                                                  QStringLiteral("Активные=0"),
                                                  QStringLiteral("Получено=0 ₽")}
                                   << QStringList(8, QStringLiteral("0 заказов"));
        // An unknown status counts among all orders only.
        QTest::newRow("mixed statuses")
            << QList<OrderFields>{withStatus(1, "new", 0),        withStatus(2, "waiting_parts", 150050),
                                  withStatus(3, "ready", 100000), withStatus(4, "archived", 5000),
                                  withStatus(5, "new", 0),        withStatus(6, "cancelled", 0)}
            << QStringList{QStringLiteral("Все заказы=6"), QStringLiteral("Активные=3"),
                           QStringLiteral("Получено=2 550,50 ₽")}
            << QStringList{QStringLiteral("2 заказа"),  QStringLiteral("0 заказов"),
                           QStringLiteral("0 заказов"), QStringLiteral("1 заказ"),
                           QStringLiteral("0 заказов"), QStringLiteral("1 заказ"),
                           QStringLiteral("0 заказов"), QStringLiteral("1 заказ")};
        // The noun follows the count: the teens take the plural whatever their last digit.
        QList<OrderFields> many;
        // The counts are picked for the noun forms: 1 and 21 take "заказ", 2 and 22 "заказа", 5,
        // 11 and 12 "заказов". They sum to 74; the active figure leaves out ready and completed
        // orders, 74 - 12 - 22 = 40. Cancelled is absent on purpose of the table's last entry,
        // which expects zero.
        const std::pair<const char *, int> perStatus[] = {
            {"new", 21},        {"diagnostics", 11}, {"waiting_approval", 5}, {"waiting_parts", 2},
            {"in_progress", 1}, {"ready", 12},       {"completed", 22}};
        // Numbers run on from the size of the list, so they stay unique across statuses, 1 to 74.
        // At 100 kopecks each, the orders bring in exactly 74 ₽.
        for (const auto &[status, count] : perStatus) {
            for (int i = 0; i < count; ++i)
                many << withStatus(int(many.size()) + 1, status, 100);
        }
        QTest::newRow("count before the noun")
            << many
            << QStringList{QStringLiteral("Все заказы=74"), QStringLiteral("Активные=40"),
                           QStringLiteral("Получено=74 ₽")}
            << QStringList{QStringLiteral("21 заказ"),  QStringLiteral("11 заказов"),
                           QStringLiteral("5 заказов"), QStringLiteral("2 заказа"),
                           QStringLiteral("1 заказ"),   QStringLiteral("12 заказов"),
                           QStringLiteral("22 заказа"), QStringLiteral("0 заказов")};
        // Paid amounts past the largest figure stop at it instead of wrapping to a negative sum.
        const qint64 largest = std::numeric_limits<qint64>::max();
        // The second order already overflows the sum, and the third checks that adding to a total
        // held at the limit leaves it there. Plain 64-bit wrapping would give -2 after two orders
        // and -1 after three. The expected text goes through formatMoney so that only the sum is
        // under test, not the formatting of a huge amount.
        QTest::newRow("paid past the largest figure")
            << QList<OrderFields>{withStatus(1, "completed", largest), withStatus(2, "completed", largest),
                                  withStatus(3, "completed", 1)}
            << QStringList{QStringLiteral("Все заказы=3"), QStringLiteral("Активные=0"),
                           QStringLiteral("Получено=") + formatMoney(largest)}
            << QStringList{QStringLiteral("0 заказов"), QStringLiteral("0 заказов"),
                           QStringLiteral("0 заказов"), QStringLiteral("0 заказов"),
                           QStringLiteral("0 заказов"), QStringLiteral("0 заказов"),
                           QStringLiteral("3 заказа"),  QStringLiteral("0 заказов")};
    }
    // Checks the totals and then one row per status, built by pairing the fixed labels with the
    // counts from the table.
    void reports()
    {
        QFETCH(QList<OrderFields>, orders);
        QFETCH(QStringList, metrics);
        QFETCH(QStringList, counts);
        LoadedPage loaded(fixtures::workspaceJson(orders));
        const SectionView view = section(loaded, QStringLiteral("Отчёты"));
        QCOMPARE(metricTexts(view), metrics);
        // The order is part of the contract: it is both the order of rows on screen and the index
        // into "counts". A status added or moved here needs the same change in every row of
        // reports_data().
        const QStringList labels = {QStringLiteral("Новый"),           QStringLiteral("Диагностика"),
                                    QStringLiteral("На согласовании"), QStringLiteral("Ждём запчасть"),
                                    QStringLiteral("В работе"),        QStringLiteral("Готов"),
                                    QStringLiteral("Исполнен"),        QStringLiteral("Отменён")};
        QStringList expected;
        for (int i = 0; i < labels.size(); ++i)
            expected << labels[i] + u'|' + counts[i] + QStringLiteral("|analytics");
        QCOMPARE(rowTexts(view), expected);
        QVERIFY(view.actions.isEmpty());
    }

    // What "Настройки" shows of the profile, and what the profile dialog starts with: the two
    // fall back differently for the tagline.
    void settingsAndDialogTexts_data()
    {
        // The "dialog" column lists the texts as name, tagline, address, phone, workHours, the
        // order in which the test reads them back.
        QTest::addColumn<QByteArray>("profile"); // the snapshot member, or empty for none
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("dialog");
        // Surrounding spaces go in both places, and the unknown "extra" key shows up in neither.
        QTest::newRow("full profile, trimmed")
            << QByteArray(
                   R"(,"organizationProfile":{"name":" Мастер ","tagline":" Ремонт ноутбуков ",)"
                   R"("address":"ул. Мира, 5","phone":"+7 900 000-00-00","workHours":"10-19","extra":1})")
            << QStringList{QStringLiteral("Мастер|Ремонт ноутбуков|storefront"),
                           QStringLiteral("+7 900 000-00-00|ул. Мира, 5|locationPin")}
            << QStringList{QStringLiteral("Мастер"), QStringLiteral("Ремонт ноутбуков"),
                           QStringLiteral("ул. Мира, 5"), QStringLiteral("+7 900 000-00-00"),
                           QStringLiteral("10-19")};
        // A name or address of spaces only counts as missing, and so does a phone stored as a
        // number. The section fills the gaps with placeholder sentences, whereas the dialog leaves
        // address, phone and hours empty so that a placeholder cannot be saved as real data.
        QTest::newRow("blank name, no tagline")
            << QByteArray(R"(,"organizationProfile":{"name":"  ","address":"   ","phone":5})")
            << QStringList{QStringLiteral("Сервис Velmora|Название организации|storefront"),
                           QStringLiteral("Телефон не указан|Адрес не указан|locationPin")}
            << QStringList{QStringLiteral("Сервис Velmora"), QStringLiteral("Ремонт цифровой техники"),
                           QString(), QString(), QString()};
        // An empty cell adds no member to the snapshot, so this covers a workspace where the
        // profile was never saved.
        QTest::newRow("no profile")
            << QByteArray()
            << QStringList{QStringLiteral("Сервис Velmora|Название организации|storefront"),
                           QStringLiteral("Телефон не указан|Адрес не указан|locationPin")}
            << QStringList{QStringLiteral("Сервис Velmora"), QStringLiteral("Ремонт цифровой техники"),
                           QString(), QString(), QString()};
        // A profile of the wrong JSON type is treated like an absent one: its text is not taken
        // for the name.
        QTest::newRow("profile not an object")
            << QByteArray(R"(,"organizationProfile":"Мастер")")
            << QStringList{QStringLiteral("Сервис Velmora|Название организации|storefront"),
                           QStringLiteral("Телефон не указан|Адрес не указан|locationPin")}
            << QStringList{QStringLiteral("Сервис Velmora"), QStringLiteral("Ремонт цифровой техники"),
                           QString(), QString(), QString()};
    }
    void settingsAndDialogTexts()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, dialog);
        // The 7 is the workspace version, which comes back below as the "Версия данных" metric.
        LoadedPage loaded(fixtures::workspaceJson({}, profile, 7));
        const SectionView view = section(loaded, QStringLiteral("Настройки"), true);
        QCOMPARE(metricTexts(view),
                 (QStringList{QStringLiteral("Версия данных=7"), QStringLiteral("Тема=Тёмная")}));
        QCOMPARE(rowTexts(view), rows);
        // The theme is the second metric and comes from the argument, not from the workspace, so
        // the same loaded page serves both cases.
        QCOMPARE(section(loaded, QStringLiteral("Настройки"), false).metrics[1].value,
                 QStringLiteral("Светлая"));

        // The dialog's state reads the inputs exactly as the handler sends them.
        const Workspace &workspace = *loaded.page->workspace();
        OrganizationProfileDialogState state;
        state.setInputs(DialogHost::wrap(json::Value(overview::profileDialogInputs(
            overview::organizationProfileOf(workspace.snapshot()), workspace.organizationName()))));
        QStringList texts;
        for (const char *key : {"name", "tagline", "address", "phone", "workHours"})
            texts << state.text(QString::fromLatin1(key));
        QCOMPARE(texts, dialog);
        // Trimming and fallback texts are part of the starting point, not edits: " Мастер " shown
        // as "Мастер", or a default tagline, must not make an untouched dialog look changed.
        QVERIFY(!state.changed());
    }

    // The dialog's record: exactly the five keys in order, each trimmed, empty ones kept; a name
    // shorter than 2 characters once trimmed is refused under its field.
    void dialogRecord()
    {
        // Starts from an empty profile, so the name comes from the fallback "Сервис" and
        // everything typed below replaces it.
        OrganizationProfileDialogState state;
        state.setInputs(
            DialogHost::wrap(json::Value(overview::profileDialogInputs({}, QStringLiteral("Сервис")))));
        // Covers the kinds of blank separately: spaces around text, a text of spaces only, a null
        // string, and tabs and line breaks, which are trimmed as spaces are.
        const QList<std::pair<const char *, QString>> typed = {{"name", QStringLiteral("  Мастер  ")},
                                                               {"tagline", QStringLiteral(" ")},
                                                               {"address", QString()},
                                                               {"phone", QStringLiteral(" 8 800 ")},
                                                               {"workHours", QStringLiteral("\t9-18\n")}};
        for (const auto &[key, text] : typed)
            state.setValue(QString::fromLatin1(key), text);
        QVERIFY(state.changed());
        // An empty string from validate() means that no field is refused; otherwise it returns the
        // key of the refused field, as the short name below shows.
        QCOMPARE(state.validate(), QString());
        const std::optional<json::Value> record = state.answerValue();
        // Must come before the record is dereferenced: QVERIFY leaves the test on failure, so an
        // empty optional is never read.
        QVERIFY(record);
        // Comparing serialized text checks the order of the keys too, which a comparison of single
        // values would miss.
        QCOMPARE(
            json::serialize(*record),
            QByteArray(R"({"name":"Мастер","tagline":"","address":"","phone":"8 800","workHours":"9-18"})"));

        // Three characters as typed but one after trimming, so the length has to be measured on
        // the trimmed text for this to be refused.
        state.setValue(QStringLiteral("name"), QStringLiteral(" М "));
        QCOMPARE(state.validate(), QStringLiteral("name"));
        QCOMPARE(state.error(QStringLiteral("name")), QStringLiteral("Обязательное поле"));
    }

    // What is written when the dialog answers onto a profile someone else changed meanwhile: the
    // texts the user changed, the rest as the dialog would show them now.
    void profileAfterEdit()
    {
        // The baseline the user saw. Comparing the edited texts with it is what tells a field the
        // user changed from one merely left on screen.
        const overview::OrganizationProfileTexts shown =
            overview::profileDialogTexts(json::Object{{u"name", u"Мастер"}}, QStringLiteral("Мастер"));
        // Copying the baseline keeps name, address and hours identical to what was shown, so only
        // the two fields assigned next can differ.
        overview::OrganizationProfileTexts edited = shown;
        edited.phone = QStringLiteral(" +7 900 ");
        edited.tagline = QStringLiteral(" Ремонт цифровой техники ");
        // The other person's version: a new name, an address that was not there before, and a key
        // outside the five.
        const json::Object current{{u"name", u"Мастер 2"}, {u"address", u"ул. Мира, 5"}, {u"legacy", 1}};
        // Field by field: the name was not edited, so "Мастер 2" stays instead of going back to
        // "Мастер"; the address is theirs; the phone is the user's, trimmed; the hours are empty
        // on both sides and still written; "legacy" is dropped.
        QCOMPARE(
            json::serialize(overview::profileAfterEdit(shown, edited, current, QStringLiteral("Мастер 2"))),
            QByteArray(R"({"name":"Мастер 2","tagline":"Ремонт цифровой техники","address":"ул. Мира, 5",)"
                       R"("phone":"+7 900","workHours":""})"));
    }
};

// Supplies main() with an application object and runs the private slots, calling each test once
// per row of the slot with the same name plus "_data". The .moc include must follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOverviewSections)
#include "tst_overview_sections.moc"
