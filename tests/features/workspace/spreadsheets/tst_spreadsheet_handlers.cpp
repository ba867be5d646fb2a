// Creating spreadsheets and editing their cells through the handlers, with dialogs answered
// through the real dialog host by the real dialog states, and a workspace served over loopback
// HTTP that keeps versions like the real server and that colleagues save to meanwhile: the exact
// snapshot sent, what the dialog shows when a save does not go through, and what the screen shows
// after.

#include "core/api/crm_api.h"
#include "domain/date_time.h"
#include "features/workspace/section_builder.h"
#include "features/workspace/spreadsheets/name_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_editor_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_handlers.h"
#include "features/workspace/workspace_change.h"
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
    editor.setValue(SpreadsheetEditorDialogState::cellKey, cell);
    editor.setValue(SpreadsheetEditorDialogState::valueKey, value);
    QVERIFY(editor.applyCell());
}

// The name dialog with `typed` in its field, confirmed: its answer when the name passes.
std::optional<json::Value> nameTyped(const json::Object &inputs, const QString &typed)
{
    NameDialogState state;
    state.setInputs(DialogHost::wrap(inputs));
    state.setValue(NameDialogState::nameKey, typed);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

// The editor opened on `inputs`, driven by `steps`, confirmed: its answer when the title passes.
std::optional<json::Value> editorAnswer(const json::Object &inputs,
                                        const std::function<void(SpreadsheetEditorDialogState &)> &steps)
{
    SpreadsheetEditorDialogState editor;
    editor.setInputs(DialogHost::wrap(inputs));
    steps(editor);
    if (!editor.validate().isEmpty())
        return std::nullopt;
    return editor.answerValue();
}

const json::Value &spreadsheetAt(const json::Object &snapshot, int index)
{
    return snapshot[u"spreadsheets"].toArray()[index];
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
            return editorAnswer(inputs, steps);
        };
    }

    // The handler's dialog answered by the user, as the row says: a new spreadsheet named "Смены"
    // or the second spreadsheet of snapshotAround with A1 filled.
    QCoro::Task<> startHandler(bool edit)
    {
        return edit ? handlers->editSpreadsheet(spreadsheetAt(page->workspace()->snapshot(), 1))
                    : handlers->addSpreadsheet();
    }
    std::optional<json::Value> userAnswer(bool edit, const json::Object &inputs) const
    {
        if (!edit)
            return nameTyped(inputs, QStringLiteral("Смены"));
        return editorAnswer(inputs, [](SpreadsheetEditorDialogState &editor) {
            apply(editor, QStringLiteral("A1"), QStringLiteral("Итого"));
        });
    }
    // What the user's answer made of the spreadsheets: the new one first, or A1 in the edited one.
    void checkUserChange(bool edit, const json::Object &snapshot, int oldEntries) const
    {
        const json::Array list = snapshot[u"spreadsheets"].toArray();
        QCOMPARE(list.size(), oldEntries + (edit ? 0 : 1));
        if (edit) {
            const json::Object cells =
                list[1].toObject()[u"sheets"].toArray()[0].toObject()[u"cells"].toObject();
            QCOMPARE(cells[u"0:0"].toString(), QStringLiteral("Итого"));
        } else {
            QCOMPARE(list[0].toObject()[u"title"].toString(), QStringLiteral("Смены"));
        }
    }
    static QString noticeOf(bool edit)
    {
        return edit ? QStringLiteral("Таблица сохранена") : QStringLiteral("Таблица «Смены» создана");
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

    // The name dialog: its title, label and text from the inputs; the rule of at least 2
    // characters once trimmed, shown under the field; the trimmed name as the answer.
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
        NameDialogState state;
        state.setInputs(DialogHost::wrap(NameDialogState::makeInputs(
            QStringLiteral("Новая таблица"), QStringLiteral("Название *"), QStringLiteral("Новая таблица"))));
        QCOMPARE(state.title(), QStringLiteral("Новая таблица"));
        QCOMPARE(state.label(), QStringLiteral("Название *"));
        QCOMPARE(state.text(NameDialogState::nameKey), QStringLiteral("Новая таблица"));
        QVERIFY(!state.changed());
        state.setValue(NameDialogState::nameKey, typed);
        QVERIFY(state.changed());
        QCOMPARE(state.validate(), message.isEmpty() ? QString() : NameDialogState::nameKey);
        QCOMPARE(state.error(NameDialogState::nameKey), message);
        if (message.isEmpty())
            QCOMPARE(state.answerValue()->toString(), typed.trimmed());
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
            QCOMPARE(editor.titleText(), QStringLiteral("Смены"));
            QCOMPARE(editor.cellText(), QStringLiteral("A1"));
            QCOMPARE(editor.cells()->rowCount(), 3);
            apply(editor, QStringLiteral("A1"), QStringLiteral("Итого"));
            apply(editor, QStringLiteral("b2"), QStringLiteral("=СУММ(A1:A3)"));
            apply(editor, QStringLiteral("B1"), QStringLiteral("новое"));
            apply(editor, QStringLiteral("D4"), QString());
            apply(editor, QStringLiteral("C9"), QString());
            apply(editor, QStringLiteral("E2"), QStringLiteral("   "));
            editor.setValue(SpreadsheetEditorDialogState::titleKey, QStringLiteral("  Смены мая "));
            editor.setValue(SpreadsheetEditorDialogState::cellKey, QStringLiteral("F6"));
            editor.setValue(SpreadsheetEditorDialogState::valueKey, QStringLiteral("не применено"));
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

        QCOMPARE(notices(), QStringList{QStringLiteral("Таблица сохранена")});
        const SectionView view = buildSection(*page, QStringLiteral("Таблицы")).view;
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
        QCOMPARE(notices(), QStringList{QStringLiteral("Таблица сохранена")});
    }

    // The editor's own rules: Enter fills a column downwards and stops at the last row; a
    // selected cell fills both fields; a short title is refused with its message in the message
    // line. Choosing a cell is no change of the user's; applying one, or typing, is.
    void editorState()
    {
        SpreadsheetEditorDialogState editor;
        QAbstractItemModelTester tester(editor.cells(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        editor.setInputs(DialogHost::wrap(SpreadsheetEditorDialogState::makeInputs(
            parsed(R"({"id":"s","title":" ","sheets":[{"rowCount":3,"columnCount":2,"cells":{"2:1":"x"}}]})")
                .toObject())));
        QCOMPARE(editor.titleText(), QStringLiteral("Таблица"));
        QVERIFY(!editor.changed());
        editor.selectRow(0);
        QCOMPARE(editor.cellText(), QStringLiteral("B3"));
        QCOMPARE(editor.valueText(), QStringLiteral("x"));
        QVERIFY(!editor.changed());

        editor.setValue(SpreadsheetEditorDialogState::cellKey, QStringLiteral("B1"));
        QVERIFY(editor.changed());
        for (const char *value : {"1", "2"}) {
            editor.setValue(SpreadsheetEditorDialogState::valueKey, QString::fromLatin1(value));
            QVERIFY(editor.applyCellAndMoveDown());
        }
        // B3 holds "x": selected, so its text shows for editing.
        QCOMPARE(editor.cellText(), QStringLiteral("B3"));
        QCOMPARE(editor.valueText(), QStringLiteral("x"));
        editor.setValue(SpreadsheetEditorDialogState::valueKey, QStringLiteral("3"));
        QVERIFY(editor.applyCellAndMoveDown());
        QCOMPARE(editor.cellText(), QStringLiteral("B3"));
        QCOMPARE(json::serialize(editor.workingCells()), QByteArray(R"({"2:1":"3","0:1":"1","1:1":"2"})"));
        QVERIFY(editor.changed());

        editor.setValue(SpreadsheetEditorDialogState::cellKey, QStringLiteral("C1"));
        QVERIFY(!editor.applyCellAndMoveDown());
        QCOMPARE(editor.message(), QStringLiteral("Введите ячейку в пределах таблицы"));
        QCOMPARE(editor.cellText(), QStringLiteral("C1"));
        editor.selectRow(0);
        QCOMPARE(editor.cellText(), QStringLiteral("B1"));
        QCOMPARE(editor.valueText(), QStringLiteral("1"));
        QCOMPARE(editor.message(), QString());

        editor.setValue(SpreadsheetEditorDialogState::titleKey, QStringLiteral(" Я "));
        QCOMPARE(editor.validate(), SpreadsheetEditorDialogState::titleKey);
        QCOMPARE(editor.message(), QStringLiteral("Укажите название таблицы"));
        // The latest message is the one shown.
        editor.setValue(SpreadsheetEditorDialogState::cellKey, QStringLiteral("Z9"));
        QVERIFY(!editor.applyCell());
        QCOMPARE(editor.message(), QStringLiteral("Введите ячейку в пределах таблицы"));
        editor.setValue(SpreadsheetEditorDialogState::titleKey, QStringLiteral("Я2"));
        QCOMPARE(editor.validate(), QString());
        QCOMPARE(editor.message(), QString());
        QVERIFY(editor.answerValue());

        // Cells applied and then put back as they were are no change.
        SpreadsheetEditorDialogState again;
        again.setInputs(DialogHost::wrap(SpreadsheetEditorDialogState::makeInputs(
            parsed(R"({"id":"s","sheets":[{"cells":{"0:0":"a"}}]})").toObject())));
        apply(again, QStringLiteral("A1"), QStringLiteral("b"));
        QVERIFY(again.changed());
        apply(again, QStringLiteral("A1"), QStringLiteral("a"));
        again.selectCell(QStringLiteral("0:0"));
        QVERIFY(!again.changed());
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

    // A dialog confirmed while another save of the page runs is saved after it, onto what that
    // save left: both are on the server, each with its notice.
    void savedAfterTheRunningSave_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("edit") << true;
    }
    void savedAfterTheRunningSave()
    {
        QFETCH(bool, edit);
        start(snapshotAround(parsed(editedEntry)));
        QCoro::Task<> handler = startHandler(edit);
        QCOMPARE(dialogs->opened.size(), 1);
        server->holdSaves();
        QCoro::Task<change::SaveResult> running =
            page->saveChange(fixture::unrelatedChange(QStringLiteral("Другое сохранено")));
        QTRY_COMPARE(server->puts().size(), 1);
        dialogs->answer(userAnswer(edit, dialogs->opened[0].inputs));
        QTest::qWait(50);
        QCOMPARE(server->puts().size(), 1);
        server->http().release();
        QVERIFY(QCoro::waitFor(std::move(running)).saved());
        QCoro::waitFor(std::move(handler));

        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(server->puts()[1][u"version"].toInt(), 2);
        QCOMPARE(server->snapshot()[u"custom"].toString(), QStringLiteral("другое"));
        checkUserChange(edit, server->snapshot(), 4);
        QCOMPARE(notices(), (QStringList{QStringLiteral("Другое сохранено"), noticeOf(edit)}));
        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(page->workspace()->snapshot(), server->snapshot());
    }

    // A colleague saves something else while the dialog is open: the save goes again onto their
    // workspace, and both changes are kept, without a word to the user but the notice.
    void colleagueSavedSomethingElse_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("edit") << true;
    }
    void colleagueSavedSomethingElse()
    {
        QFETCH(bool, edit);
        const json::Object before = snapshotAround(parsed(editedEntry));
        start(before);
        QCoro::Task<> handler = startHandler(edit);
        // Their save: another spreadsheet renamed, another key changed.
        const json::Array list = before[u"spreadsheets"].toArray();
        const json::Object theirs =
            before.inserted(u"custom", u"их изменение")
                .inserted(u"spreadsheets",
                          list.replaced(0, list[0].toObject().inserted(u"title", u"Первая (их)")));
        server->replace(theirs);
        dialogs->answer(userAnswer(edit, dialogs->opened[0].inputs));
        QCoro::waitFor(std::move(handler));

        QVERIFY(dialogs->refusals.isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{noticeOf(edit)});
        const json::Object stored = server->snapshot();
        QCOMPARE(stored[u"custom"].toString(), QStringLiteral("их изменение"));
        QCOMPARE(spreadsheetAt(stored, edit ? 0 : 1).toObject()[u"title"].toString(),
                 QStringLiteral("Первая (их)"));
        checkUserChange(edit, stored, 4);
        QCOMPARE(server->version(), 3);
        QCOMPARE(page->workspace()->snapshot(), stored);
    }

    // A colleague changed the very spreadsheet being edited: the editor stays open with the
    // sentence and their save stays as it is. Confirmed again, the user's title and cells go onto
    // their spreadsheet, and their other cells stay. Removed by them, it cannot be saved at all.
    void colleagueChangedTheSameSpreadsheet_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("changed") << false;
        QTest::newRow("removed") << true;
    }
    void colleagueChangedTheSameSpreadsheet()
    {
        QFETCH(bool, removed);
        const json::Object before = snapshotAround(parsed(editedEntry));
        start(before);
        QCoro::Task<> handler = handlers->editSpreadsheet(spreadsheetAt(before, 1));
        const json::Array list = before[u"spreadsheets"].toArray();
        const json::Object entry = list[1].toObject();
        const json::Array sheets = entry[u"sheets"].toArray();
        const json::Object cells = sheets[0].toObject()[u"cells"].toObject();
        const json::Object changed =
            entry.inserted(u"title", u"Смены (их)")
                .inserted(u"sheets",
                          sheets.replaced(
                              0, sheets[0].toObject().inserted(
                                     u"cells", cells.inserted(u"7:7", u"их").inserted(u"5:5", u"их новая"))));
        json::ArrayBuilder without;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i != 1)
                without.append(list[i]);
        }
        const json::Object theirs = before.inserted(
            u"spreadsheets", removed ? json::Value(without.build()) : json::Value(list.replaced(1, changed)));
        server->replace(theirs);

        const std::optional<json::Value> mine =
            editorAnswer(dialogs->opened[0].inputs, [](SpreadsheetEditorDialogState &editor) {
                editor.setValue(SpreadsheetEditorDialogState::titleKey, QStringLiteral("Мои смены"));
                apply(editor, QStringLiteral("A1"), QStringLiteral("Итого"));
                apply(editor, QStringLiteral("B1"), QString());
            });
        int confirmations = 1;
        dialogs->onRefused = [&](const QString &) -> std::optional<json::Value> {
            // Shown before anything of theirs could be lost.
            if (server->snapshot() != theirs || confirmations == 2)
                return std::nullopt;
            ++confirmations;
            return mine;
        };
        dialogs->answer(mine);
        QCoro::waitFor(std::move(handler));

        const QString sentence =
            removed ? QStringLiteral("Таблицу «Смены» удалил другой сотрудник; сохранить изменения нельзя.")
                    : QStringLiteral(
                          "Таблицу «Смены» изменил другой сотрудник — проверьте её и сохраните ещё раз.");
        QCOMPARE(confirmations, 2);
        if (removed) {
            // Confirmed again, it is refused the same way; the user closes the editor.
            QCOMPARE(dialogs->refusals, (QStringList{sentence, sentence}));
            QCOMPARE(server->snapshot(), theirs);
            QVERIFY(notices().isEmpty());
            return;
        }
        QCOMPARE(dialogs->refusals, QStringList{sentence});
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{QStringLiteral("Таблица сохранена")});
        const json::Object saved = spreadsheetAt(server->snapshot(), 1).toObject();
        QCOMPARE(saved[u"title"].toString(), QStringLiteral("Мои смены"));
        QCOMPARE(json::serialize(saved[u"sheets"].toArray()[0].toObject()[u"cells"]),
                 QByteArray(R"({"3:3":"убрать","7:7":"их","5:5":"их новая","0:0":"Итого"})"));
        QCOMPARE(saved[u"sheets"].toArray()[1], sheets[1]);
        QCOMPARE(saved[u"extra"], entry[u"extra"]);
    }

    // A save that fails keeps the dialog open with the server's message, or the network's text;
    // confirmed again once the server is back, it is saved once. A save whose answer was lost
    // after the server stored it is not stored twice.
    void failureKeepsTheDialogOpen_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("failure"); // 0: 500 with a message, 1: connection dropped, 2: answer lost
        QTest::newRow("create, 500") << false << 0;
        QTest::newRow("create, server down") << false << 1;
        QTest::newRow("create, answer lost") << false << 2;
        QTest::newRow("edit, 500") << true << 0;
        QTest::newRow("edit, server down") << true << 1;
    }
    void failureKeepsTheDialogOpen()
    {
        QFETCH(bool, edit);
        QFETCH(int, failure);
        start(snapshotAround(parsed(editedEntry)));
        if (failure == 0) {
            server->failNextSaves({loopback::Response::json(500, R"({"message":"Сервер перегружен"})")});
        } else if (failure == 1) {
            loopback::Response dropped;
            dropped.dropConnection = true;
            server->failNextSaves({dropped});
        } else {
            server->cutAfterStoringNextSave();
        }
        std::optional<json::Value> mine;
        dialogs->onOpen = [&](DialogKind::Kind, const json::Object &inputs) {
            mine = userAnswer(edit, inputs);
            return mine;
        };
        dialogs->onRefused = [&](const QString &) {
            // The user confirms again once, as typed.
            const std::optional<json::Value> again = mine;
            mine.reset();
            return again;
        };
        QCoro::waitFor(startHandler(edit));

        QCOMPARE(dialogs->refusals.size(), 1);
        if (failure == 0)
            QCOMPARE(dialogs->refusals[0], QStringLiteral("Сервер перегружен"));
        else
            QVERIFY(!dialogs->refusals[0].isEmpty());
        QCOMPARE(dialogs->closedBySave, 1);
        QCOMPARE(notices(), QStringList{noticeOf(edit)});
        checkUserChange(edit, server->snapshot(), 4);
        QCOMPARE(page->workspace()->snapshot(), server->snapshot());
    }
};

QTEST_MAIN(TestSpreadsheetHandlers)
#include "tst_spreadsheet_handlers.moc"
