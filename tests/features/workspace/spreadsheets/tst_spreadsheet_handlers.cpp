// Creating spreadsheets and editing their cells through the handlers, with dialogs answered
// through the real dialog host by the real dialog states, and a workspace served over loopback
// HTTP that keeps versions like the real server: the exact snapshot sent, and what the screen
// shows after.

#include "core/api/crm_api.h"
#include "domain/date_time.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/spreadsheets/name_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_editor_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_handlers.h"
#include "snapshot_checks.h"
#include "workspace_fixture.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

json::Value parsed(const char *text)
{
    return json::parse(QByteArray(text));
}

using fixture::keysOf;

// The spreadsheet that is edited: unknown keys, three cells of which one written by another client
// as a number, and a second sheet.
const char *editedEntry = R"({"id":"spreadsheet-2","title":"Смены","extra":{"k":1},)"
                          R"("createdAt":"2025-01-01T10:00:00.000Z","updatedAt":"2025-01-02T10:00:00.000Z",)"
                          R"("sheets":[{"id":"sheet-2","name":"Лист 1","rowCount":30,"columnCount":12,)"
                          R"("cells":{"0:1":"старое","3:3":"убрать","7:7":5},"styles":{"0:1":{"bold":true}},)"
                          R"("merges":[{"from":"0:0","to":"0:1"}],"frozen":1},)"
                          R"({"id":"sheet-3","name":"Лист 2","cells":{"0:0":"другой лист"}}],"z":null})";

// Around it: spreadsheets before and after, one without an id, one that is not an object; other
// snapshot keys before and after the list.
json::Object snapshotAround(const json::Value &entry)
{
    return json::Object{
        {u"orders", json::Array()},
        {u"custom", parsed(R"({"k":[1,2.5]})")},
        {u"spreadsheets", json::Array{parsed(R"({"id":"spreadsheet-1","title":"Первая","sheets":[{}]})"),
                                      entry, parsed(R"({"title":"Без id","sheets":[{}]})"), json::Value(7)}},
        {u"bookingSettings", parsed(R"({"enabled":true})")}};
}

void apply(SpreadsheetEditorDialogState &editor, const QString &cell, const QString &value)
{
    editor.cell()->setText(cell);
    editor.value()->setText(value);
    QVERIFY(editor.applyCell());
}

} // namespace

class TestSpreadsheetHandlers : public QObject, fixture::SectionUnderTest<SpreadsheetHandlers> {
    Q_OBJECT

    void start(const json::Object &snapshot, bool readOnly = false)
    {
        server = std::make_unique<fixture::WorkspaceServer>(snapshot, 1, readOnly);
        QVERIFY(open());
    }

    // The editor answers: opened on the inputs, driven by `steps`, then saved.
    void editWith(std::function<void(SpreadsheetEditorDialogState &)> steps)
    {
        dialogs->onOpen = [steps](DialogKind::Kind kind,
                                  const json::Object &inputs) -> std::optional<json::Value> {
            if (kind != DialogKind::SpreadsheetEditor)
                return std::nullopt;
            SpreadsheetEditorDialogState editor;
            editor.setInputs(DialogHost::wrap(inputs));
            steps(editor);
            const std::optional<json::Object> document = editor.saveDocument();
            return document ? std::optional<json::Value>(*document) : std::nullopt;
        };
    }

    json::Object sentSnapshot(int put = 0) const { return server->puts()[put][u"snapshot"].toObject(); }
    QStringList notices() const { return page->notices()->history(); }

private slots:
    void cleanup()
    {
        handlers.reset();
        page.reset();
        dialogs.reset();
        api.reset();
        server.reset();
    }

    // The name dialog's rule: at least 2 characters once trimmed.
    void nameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("trimmed") << "  Склад  "
                                 << "";
        QTest::newRow("two letters") << "ab"
                                     << "";
        QTest::newRow("one letter in spaces") << "  a  "
                                              << "Укажите название";
        QTest::newRow("empty") << ""
                               << "Укажите название";
    }
    void nameRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QCOMPARE(NameDialogState::check(typed), message);
        const QVariant result = NameDialogState::result(typed);
        QCOMPARE(result.isValid(), message.isEmpty());
        if (result.isValid())
            QCOMPARE(DialogHost::unwrap(result)->toString(), typed.trimmed());
    }

    // A new spreadsheet goes first, with one empty sheet of 30 × 12 and the trimmed name; the
    // list is made when missing (last) or not a list (in its place).
    void addSpreadsheet_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("oldEntries");
        QTest::newRow("in front of the others")
            << QByteArray(R"({"orders":[],"spreadsheets":[{"id":"s1","title":"Первая"},3],"custom":{"k":1}})")
            << QStringList{"orders", "spreadsheets", "custom"} << 2;
        QTest::newRow("no list yet") << QByteArray(R"({"orders":[],"custom":{"k":1}})")
                                     << QStringList{"orders", "custom", "spreadsheets"} << 0;
        QTest::newRow("not a list") << QByteArray(R"({"spreadsheets":{"s":1},"orders":[]})")
                                    << QStringList{"spreadsheets", "orders"} << 0;
    }
    void addSpreadsheet()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(QStringList, keys);
        QFETCH(int, oldEntries);
        const json::Object before = json::parse(snapshot).toObject();
        start(before);
        dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
            return DialogHost::unwrap(NameDialogState::result(QStringLiteral("  Смены мастеров  ")));
        };
        const Instant earliest = currentInstant();
        QCoro::waitFor(handlers->addSpreadsheet());

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::Name);
        QCOMPARE(json::serialize(dialogs->opened[0].inputs),
                 QByteArray(R"({"title":"Новая таблица","label":"Название *","text":"Новая таблица"})"));
        QCOMPARE(server->puts().size(), 1);
        QCOMPARE(server->puts()[0][u"version"].toInt(), 1);
        const json::Object sent = sentSnapshot();
        fixture::checkPrepended(before, sent, u"spreadsheets", keys, oldEntries);
        if (QTest::currentTestFailed())
            return;
        const json::Array list = sent[u"spreadsheets"].toArray();

        // One instant names the ids and both times.
        const json::Object record = list[0].toObject();
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("^spreadsheet-(\\d+)$")).match(record[u"id"].toString());
        QVERIFY(id.hasMatch());
        const Instant created{std::chrono::microseconds(id.captured(1).toLongLong())};
        QVERIFY(created >= earliest && created <= currentInstant());
        const QString stamp = id.captured(1);
        const QString moment = formatIsoTimestamp(created);
        const json::Object expected{
            {u"id", QStringLiteral("spreadsheet-") + stamp},
            {u"title", u"Смены мастеров"},
            {u"createdAt", moment},
            {u"updatedAt", moment},
            {u"sheets", json::Array{json::Object{{u"id", QStringLiteral("sheet-") + stamp},
                                                 {u"name", u"Лист 1"},
                                                 {u"rowCount", 30},
                                                 {u"columnCount", 12},
                                                 {u"cells", json::Object()},
                                                 {u"styles", json::Object()},
                                                 {u"merges", json::Array()}}}}};
        QCOMPARE(json::serialize(record), json::serialize(expected));

        QCOMPARE(notices(), QStringList{QStringLiteral("Таблица «Смены мастеров» создана")});
        const SectionView view = buildSection(*page, false, {}, QStringLiteral("Таблицы")).view;
        QCOMPARE(view.rows[0].title, QStringLiteral("Смены мастеров"));
        QCOMPARE(view.rows[0].subtitle, QStringLiteral("Заполнено ячеек: 0"));
        QCOMPARE(view.metrics[0].value, QString::number(oldEntries + 1));
    }

    // Cells applied, replaced in place and removed; an empty value on an empty cell and a value
    // never applied change nothing; spaces and formulas are kept as typed. Everything else —
    // the other sheet, styles, merges, unknown keys, the other spreadsheets and snapshot keys —
    // goes back as it was, in order.
    void editSpreadsheetWritesTheCells()
    {
        const json::Object before = snapshotAround(parsed(editedEntry));
        start(before);
        editWith([](SpreadsheetEditorDialogState &editor) {
            QCOMPARE(editor.title()->text(), QStringLiteral("Смены"));
            QCOMPARE(editor.cell()->text(), QStringLiteral("A1"));
            QCOMPARE(editor.cells()->rowCount(), 3);
            apply(editor, QStringLiteral("A1"), QStringLiteral("Итого"));
            apply(editor, QStringLiteral("b2"), QStringLiteral("=СУММ(A1:A3)"));
            apply(editor, QStringLiteral("B1"), QStringLiteral("новое"));
            apply(editor, QStringLiteral("D4"), QString());
            apply(editor, QStringLiteral("C9"), QString());
            apply(editor, QStringLiteral("E2"), QStringLiteral("   "));
            editor.title()->setText(QStringLiteral("  Смены мая "));
            editor.cell()->setText(QStringLiteral("F6"));
            editor.value()->setText(QStringLiteral("не применено"));
        });
        const Instant earliest = currentInstant();
        QCoro::waitFor(handlers->editSpreadsheet(before[u"spreadsheets"].toArray()[1]));

        QCOMPARE(dialogs->opened.size(), 1);
        QCOMPARE(dialogs->opened[0].kind, DialogKind::SpreadsheetEditor);
        QCOMPARE(dialogs->opened[0].inputs, (json::Object{{u"spreadsheet", parsed(editedEntry)}}));
        QCOMPARE(server->puts().size(), 1);
        const json::Object sent = sentSnapshot();
        QCOMPARE(keysOf(sent), keysOf(before));
        for (const QString &key : keysOf(before)) {
            if (key != u"spreadsheets")
                QCOMPARE(sent[key], before[key]);
        }
        const json::Array list = sent[u"spreadsheets"].toArray();
        const json::Array old = before[u"spreadsheets"].toArray();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0], old[0]);
        QCOMPARE(list[2], old[2]);
        QCOMPARE(list[3], old[3]);

        const json::Object document = list[1].toObject();
        const std::optional<Instant> updated = parseIsoDateTime(document[u"updatedAt"].toString());
        QVERIFY(updated && *updated >= earliest - std::chrono::milliseconds(1));
        // Only the title, "updatedAt" and the first sheet's cells changed.
        const json::Object original = parsed(editedEntry).toObject();
        const json::Array sheets = original[u"sheets"].toArray();
        const json::Object expectedCells{
            {u"0:1", u"новое"}, {u"7:7", 5}, {u"0:0", u"Итого"}, {u"1:1", u"=СУММ(A1:A3)"}, {u"1:4", u"   "}};
        const json::Object expected =
            original.inserted(u"title", u"Смены мая")
                .inserted(u"updatedAt", document[u"updatedAt"])
                .inserted(u"sheets",
                          sheets.replaced(0, sheets[0].toObject().inserted(u"cells", expectedCells)));
        QCOMPARE(json::serialize(document), json::serialize(expected));

        QCOMPARE(notices(), QStringList{SpreadsheetHandlers::savedNotice});
        const SectionView view = buildSection(*page, false, {}, QStringLiteral("Таблицы")).view;
        QCOMPARE(view.rows[1].title, QStringLiteral("Смены мая"));
        QCOMPARE(view.rows[1].subtitle, QStringLiteral("Заполнено ячеек: 5"));
    }

    // Saving without a change still renews "updatedAt" and says so.
    void saveWithoutChangesRenewsUpdatedAt()
    {
        const json::Object before = snapshotAround(parsed(editedEntry));
        start(before);
        editWith([](SpreadsheetEditorDialogState &) {});
        QCoro::waitFor(handlers->editSpreadsheet(before[u"spreadsheets"].toArray()[1]));
        QCOMPARE(server->puts().size(), 1);
        const json::Object document = sentSnapshot()[u"spreadsheets"].toArray()[1].toObject();
        QVERIFY(document[u"updatedAt"] != parsed(editedEntry).toObject()[u"updatedAt"]);
        QCOMPARE(json::serialize(document.inserted(u"updatedAt", u"")),
                 json::serialize(parsed(editedEntry).toObject().inserted(u"updatedAt", u"")));
        QCOMPARE(notices(), QStringList{SpreadsheetHandlers::savedNotice});
    }

    // The editor's own rules: Enter fills a column downwards and stops at the last row; a
    // selected cell fills both fields; a short title keeps it open with its message.
    void editorState()
    {
        SpreadsheetEditorDialogState editor;
        QAbstractItemModelTester tester(editor.cells(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        editor.open(
            parsed(R"({"id":"s","title":" ","sheets":[{"rowCount":3,"columnCount":2,"cells":{"2:1":"x"}}]})")
                .toObject());
        QCOMPARE(editor.title()->text(), QStringLiteral("Таблица"));
        editor.cell()->setText(QStringLiteral("B1"));
        for (const char *value : {"1", "2"}) {
            editor.value()->setText(QString::fromLatin1(value));
            QVERIFY(editor.applyCellAndMoveDown());
        }
        // B3 holds "x": selected, so its text shows for editing.
        QCOMPARE(editor.cell()->text(), QStringLiteral("B3"));
        QCOMPARE(editor.value()->text(), QStringLiteral("x"));
        editor.value()->setText(QStringLiteral("3"));
        QVERIFY(editor.applyCellAndMoveDown());
        QCOMPARE(editor.cell()->text(), QStringLiteral("B3"));
        QCOMPARE(json::serialize(editor.workingCells()), QByteArray(R"({"2:1":"3","0:1":"1","1:1":"2"})"));

        editor.cell()->setText(QStringLiteral("C1"));
        QVERIFY(!editor.applyCellAndMoveDown());
        QCOMPARE(editor.message(), SpreadsheetEditorDialogState::outOfBoundsMessage);
        QCOMPARE(editor.cell()->text(), QStringLiteral("C1"));
        editor.selectRow(0);
        QCOMPARE(editor.cell()->text(), QStringLiteral("B1"));
        QCOMPARE(editor.value()->text(), QStringLiteral("1"));
        QCOMPARE(editor.message(), QString());

        editor.title()->setText(QStringLiteral(" Я "));
        QVERIFY(!editor.save().isValid());
        QCOMPARE(editor.message(), SpreadsheetEditorDialogState::titleMessage);
        editor.title()->setText(QStringLiteral("Я2"));
        QVERIFY(editor.save().isValid());
    }

    // Entries the editor cannot work on are refused with a notice before any dialog; a
    // dismissed editor and a read-only workspace send nothing.
    void changesNothing_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("dismiss");
        QTest::addColumn<int>("dialogsOpened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no id") << QByteArray(R"({"title":"Без id","sheets":[{}]})") << false << false << 0
                               << "Таблицу нельзя открыть: у неё нет идентификатора";
        QTest::newRow("sheets empty") << QByteArray(R"({"id":"s","sheets":[]})") << false << false << 0
                                      << "Таблицу нельзя открыть: неизвестный формат";
        QTest::newRow("rowCount not whole")
            << QByteArray(R"({"id":"s","sheets":[{"rowCount":1.5}]})") << false << false << 0
            << "Таблицу нельзя открыть: неизвестный формат";
        QTest::newRow("dismissed") << QByteArray(editedEntry) << false << true << 1 << "";
        QTest::newRow("read-only") << QByteArray(editedEntry) << true << false << 0 << "";
    }
    void changesNothing()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, readOnly);
        QFETCH(bool, dismiss);
        QFETCH(int, dialogsOpened);
        QFETCH(QString, notice);
        start(snapshotAround(json::parse(entry)), readOnly);
        if (dismiss)
            dialogs->onOpen = [](DialogKind::Kind, const json::Object &) {
                return std::nullopt;
            };
        else
            editWith([](SpreadsheetEditorDialogState &) {});
        QCoro::waitFor(handlers->editSpreadsheet(json::parse(entry)));
        QCOMPARE(dialogs->opened.size(), dialogsOpened);
        QVERIFY(server->puts().isEmpty());
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    // The editor returns while another save runs: nothing is sent for it, and the user is told.
    // It returns after a reload brought someone else's change: the server refuses, and the
    // other change stays.
    void returnsWhileSavingOrAfterAReload()
    {
        const json::Object before = snapshotAround(parsed(editedEntry));
        start(before);
        auto editing = handlers->editSpreadsheet(before[u"spreadsheets"].toArray()[1]);
        QCOMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        const Workspace base = *page->workspace();
        auto otherSave = page->saveSnapshot(base, base.snapshot(), QStringLiteral("другое"));
        QVERIFY(page->saving());
        dialogs->answer(parsed(editedEntry));
        QCoro::waitFor(std::move(editing));
        QCOMPARE(notices(), QStringList{OrdersPageState::busyNotice});
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(otherSave)));
        QCOMPARE(server->puts().size(), 1);

        auto second = handlers->editSpreadsheet(before[u"spreadsheets"].toArray()[1]);
        const json::Object theirs = before.inserted(u"custom", u"их изменение");
        server->replace(theirs);
        QCoro::waitFor(page->load());
        dialogs->answer(parsed(editedEntry));
        QCoro::waitFor(std::move(second));
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(notices().last(), fixture::conflictMessage);
        QCOMPARE(server->snapshot(), theirs);
    }
};

QTEST_MAIN(TestSpreadsheetHandlers)
#include "tst_spreadsheet_handlers.moc"
