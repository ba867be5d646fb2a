// How the page saves a change against a server that others save to as well: the change is applied
// to the workspace as it is when the save goes out, again after a colleague's save (409), one
// save at a time; only a colleague's change to the guarded record stops it. And how the page
// stays current: by the workspace's tag, or, from a server without tags, by a full load at most
// once per period.

#include "features/workspace/orders/orders_page_state.h"
#include "features/workspace/workspace_change.h"
#include "workspace_fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(loopback::Response)

using change::SaveResult;
using Status = change::SaveResult::Status;

namespace {

json::Object note(const QString &id, const QString &text)
{
    return json::Object{{u"id", id}, {u"text", text}};
}

json::Object snapshotWith(const QList<json::Object> &notes)
{
    json::ArrayBuilder list;
    for (const json::Object &entry : notes)
        list.append(entry);
    return json::Object{
        {u"orders", json::Array()}, {u"notes", list.build()}, {u"custom", json::Object{{u"k", 1}}}};
}

QStringList textsOf(const json::Object &snapshot)
{
    QStringList texts;
    for (const json::Value &entry : snapshot.get(u"notes").toArray())
        texts << entry.toObject().get(u"text").toString();
    return texts;
}

// Puts a note first; refused when the workspace already holds `limit` notes.
change::WorkspaceChange addNote(const json::Object &record, int limit = 100)
{
    change::WorkspaceChange made;
    made.apply = [record, limit](const Workspace &current) {
        if (current.snapshot().get(u"notes").toArray().size() >= limit)
            return change::Applied::refused(QStringLiteral("Слишком много заметок"));
        change::Applied applied;
        applied.snapshot = change::withRecordFirst(current.snapshot(), u"notes", record);
        applied.notice = QStringLiteral("Заметка добавлена");
        applied.written.append(
            {change::RecordRef{QStringLiteral("notes"), record.get(u"id").toString()}, record});
        return applied;
    };
    return made;
}

// Sets the text of a note the user saw as `seen`.
change::WorkspaceChange editNote(const json::Object &seen, const QString &text)
{
    const change::RecordRef ref{QStringLiteral("notes"), seen.get(u"id").toString()};
    change::WorkspaceChange made;
    made.apply = [ref, seen, text](const Workspace &current) {
        const json::Value now = change::findRecord(current.snapshot(), ref);
        change::Applied applied;
        applied.snapshot = change::withRecordReplaced(
            current.snapshot(), ref, change::overlay(now.toObject(), seen, seen.inserted(u"text", text)));
        applied.notice = QStringLiteral("Заметка изменена");
        return applied;
    };
    made.guard = change::Guard{ref, seen, [](const json::Value &, const json::Value &now) {
                                   return QStringLiteral("Заметку изменил другой сотрудник: ") +
                                          now.toObject().get(u"text").toString();
                               }};
    return made;
}

} // namespace

class TestSavingChanges : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::WorkspaceServer> server;
    std::unique_ptr<CrmApi> api;
    std::unique_ptr<OrdersPageState> page;

    void open(const QList<json::Object> &notes)
    {
        page.reset();
        api.reset();
        server = std::make_unique<fixture::WorkspaceServer>(snapshotWith(notes));
        api = std::make_unique<CrmApi>(server->baseUrl());
        page = std::make_unique<OrdersPageState>();
        page->setApi(api.get());
        QCoro::waitFor(page->load());
        QVERIFY(page->hasWorkspace());
    }

    SaveResult save(change::WorkspaceChange made)
    {
        return QCoro::waitFor(page->saveChange(std::move(made)));
    }

    // A colleague's save of one more note, first in the list.
    void colleagueAdds(const QString &id, const QString &text)
    {
        const json::Object now = server->snapshot();
        server->replace(change::withRecordFirst(now, u"notes", note(id, text)));
    }

private slots:
    // A colleague's save between the dialog opening and the confirmation: the change goes onto
    // their workspace, both are kept, and the user sees the ordinary notice.
    void colleaguesUnrelatedSaveIsKept()
    {
        open({note(QStringLiteral("a"), QStringLiteral("первая"))});
        colleagueAdds(QStringLiteral("b"), QStringLiteral("коллеги"));
        const SaveResult result = save(addNote(note(QStringLiteral("c"), QStringLiteral("моя"))));
        QCOMPARE(result.status, Status::Saved);
        QCOMPARE(textsOf(server->snapshot()),
                 (QStringList{QStringLiteral("моя"), QStringLiteral("коллеги"), QStringLiteral("первая")}));
        QCOMPARE(server->snapshot().get(u"custom"), json::Value(json::Object{{u"k", 1}}));
        // Once refused, once applied again and saved.
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(page->workspace()->version(), server->version());
        QCOMPARE(textsOf(page->workspace()->snapshot()), textsOf(server->snapshot()));
        QCOMPARE(page->notices()->history(), QStringList{QStringLiteral("Заметка добавлена")});
        QVERIFY(!page->saving());
    }

    // The checks run again on the newer workspace.
    void checksRunAgainOnTheNewerWorkspace()
    {
        open({note(QStringLiteral("a"), QStringLiteral("первая"))});
        colleagueAdds(QStringLiteral("b"), QStringLiteral("коллеги"));
        const SaveResult result = save(addNote(note(QStringLiteral("c"), QStringLiteral("моя")), 2));
        QCOMPARE(result.status, Status::Refused);
        QCOMPARE(result.message, QStringLiteral("Слишком много заметок"));
        QCOMPARE(server->puts().size(), 1);
        QCOMPARE(textsOf(server->snapshot()),
                 (QStringList{QStringLiteral("коллеги"), QStringLiteral("первая")}));
        QVERIFY(page->notices()->history().isEmpty());
    }

    // Only the guarded record changed by someone else is a conflict; the page's own earlier save
    // of it is not.
    void conflictsAreAboutTheRecord_data()
    {
        QTest::addColumn<QString>(
            "meanwhile"); // "colleague edits it", "colleague edits another", "page edits it"
        QTest::addColumn<bool>("conflict");
        QTest::newRow("a colleague changed the record") << QStringLiteral("colleague edits it") << true;
        QTest::newRow("a colleague changed another record")
            << QStringLiteral("colleague edits another") << false;
        QTest::newRow("this page changed the record before") << QStringLiteral("page edits it") << false;
    }
    void conflictsAreAboutTheRecord()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, conflict);
        const json::Object a = note(QStringLiteral("a"), QStringLiteral("первая"));
        const json::Object b = note(QStringLiteral("b"), QStringLiteral("вторая"));
        open({a, b});
        if (meanwhile == u"colleague edits it") {
            server->replace(change::withRecordReplaced(server->snapshot(),
                                                       {QStringLiteral("notes"), QStringLiteral("a")},
                                                       a.inserted(u"text", u"коллеги")));
        } else if (meanwhile == u"colleague edits another") {
            server->replace(change::withRecordReplaced(server->snapshot(),
                                                       {QStringLiteral("notes"), QStringLiteral("b")},
                                                       b.inserted(u"text", u"коллеги")));
        } else {
            // An earlier dialog of this page saved the same record, with the extra key "pinned".
            change::WorkspaceChange pin;
            pin.apply = [a](const Workspace &current) {
                change::Applied applied;
                const json::Object pinned = a.inserted(u"pinned", true);
                applied.snapshot = change::withRecordReplaced(
                    current.snapshot(), {QStringLiteral("notes"), QStringLiteral("a")}, pinned);
                applied.written.append({{QStringLiteral("notes"), QStringLiteral("a")}, pinned});
                return applied;
            };
            QCOMPARE(save(pin).status, Status::Saved);
        }
        const SaveResult result = save(editNote(a, QStringLiteral("моя")));
        if (conflict) {
            QCOMPARE(result.status, Status::Conflict);
            QCOMPARE(result.message, QStringLiteral("Заметку изменил другой сотрудник: коллеги"));
            QCOMPARE(result.current.toObject().get(u"text"), json::Value(u"коллеги"));
            QCOMPARE(textsOf(server->snapshot()).first(), QStringLiteral("коллеги"));
            return;
        }
        QCOMPARE(result.status, Status::Saved);
        const json::Object saved =
            change::findRecord(server->snapshot(), {QStringLiteral("notes"), QStringLiteral("a")}).toObject();
        QCOMPARE(saved.get(u"text"), json::Value(u"моя"));
        // Only the text was the user's: the rest stays as the record is now.
        QCOMPARE(saved.get(u"pinned").toBool(), meanwhile == u"page edits it");
        QCOMPARE(textsOf(server->snapshot()).last(), meanwhile == u"colleague edits another"
                                                         ? QStringLiteral("коллеги")
                                                         : QStringLiteral("вторая"));
    }

    // Saves asked for together run one after the other, each on what the one before left.
    void savesWaitTheirTurn()
    {
        open({});
        server->holdSaves();
        auto first = page->saveChange(addNote(note(QStringLiteral("1"), QStringLiteral("первая"))));
        auto second = page->saveChange(addNote(note(QStringLiteral("2"), QStringLiteral("вторая"))));
        QTRY_COMPARE(server->puts().size(), 1);
        QTest::qWait(50);
        // The second waits for the first: one save on the wire.
        QCOMPARE(server->puts().size(), 1);
        QVERIFY(page->saving());
        server->http().release();
        QCOMPARE(QCoro::waitFor(std::move(first)).status, Status::Saved);
        QCOMPARE(QCoro::waitFor(std::move(second)).status, Status::Saved);
        QCOMPARE(server->puts().size(), 2);
        QCOMPARE(textsOf(server->snapshot()),
                 (QStringList{QStringLiteral("вторая"), QStringLiteral("первая")}));
        QVERIFY(!page->saving());
    }

    // What stops a save reaches the caller as a failure with the notice's text; nothing is kept.
    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QList<loopback::Response>>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("puts");
        QTest::newRow("500 with a message")
            << QList<loopback::Response>{loopback::Response::json(500, R"({"message":"Сервер перегружен"})")}
            << QStringLiteral("Сервер перегружен") << 1;
        QList<loopback::Response> always;
        for (int i = 0; i < 10; ++i)
            always << loopback::Response::json(409, R"({"message":"Данные изменились"})");
        QTest::newRow("a colleague saving every time") << always << QStringLiteral("Данные изменились") << 4;
        loopback::Response cut = loopback::Response::json("{}");
        cut.dropConnection = true;
        QTest::newRow("the connection cut before the answer")
            << QList<loopback::Response>{cut}
            << QStringLiteral("Соединение с сервером прервалось, ответ не получен") << 1;
    }
    void failuresReachTheCaller()
    {
        QFETCH(QList<loopback::Response>, answers);
        QFETCH(QString, message);
        QFETCH(int, puts);
        open({note(QStringLiteral("a"), QStringLiteral("первая"))});
        server->failNextSaves(answers);
        const SaveResult result = save(addNote(note(QStringLiteral("b"), QStringLiteral("моя"))));
        QCOMPARE(result.status, Status::Failed);
        QCOMPARE(result.message, message);
        QCOMPARE(server->puts().size(), puts);
        QCOMPARE(textsOf(page->workspace()->snapshot()), QStringList{QStringLiteral("первая")});
        QVERIFY(page->notices()->history().isEmpty());
        QVERIFY(!page->saving());
    }

    // The workspace stays current: an unchanged one costs a 304, a changed one is adopted, and a
    // save's own answer carries its tag so it is not fetched back.
    void refreshByTag()
    {
        open({note(QStringLiteral("a"), QStringLiteral("первая"))});
        QCOMPARE(page->workspaceTag(), QByteArray("\"1\""));
        QSignalSpy adopted(page.get(), &OrdersPageState::workspaceChanged);
        QCoro::waitFor(page->refresh());
        QCOMPARE(server->notModified(), 1);
        QCOMPARE(server->fullLoads(), 1);
        QCOMPARE(adopted.count(), 0);

        colleagueAdds(QStringLiteral("b"), QStringLiteral("коллеги"));
        QCoro::waitFor(page->refresh());
        QCOMPARE(server->fullLoads(), 2);
        QCOMPARE(adopted.count(), 1);
        QCOMPARE(page->workspace()->version(), qint64(2));
        QCOMPARE(page->workspaceTag(), QByteArray("\"2\""));

        QCOMPARE(save(addNote(note(QStringLiteral("c"), QStringLiteral("моя")))).status, Status::Saved);
        QCOMPARE(page->workspaceTag(), QByteArray("\"3\""));
        QCoro::waitFor(page->refresh());
        QCOMPARE(server->fullLoads(), 2);
        QCOMPARE(server->notModified(), 2);
    }

    // From a server without tags, every look is a full load: at most one per period, however
    // often the window is activated; the timer looks by itself.
    void refreshWithoutTags()
    {
        open({note(QStringLiteral("a"), QStringLiteral("первая"))});
        server->sendTags(false);
        page->setRefreshIntervals(std::chrono::hours(1), std::chrono::milliseconds(400));
        QCoro::waitFor(page->load());
        QVERIFY(page->workspaceTag().isEmpty());
        const int loads = server->fullLoads();
        for (int i = 0; i < 5; ++i)
            QCoro::waitFor(page->refresh());
        QCOMPARE(server->fullLoads(), loads);
        QTest::qWait(450);
        colleagueAdds(QStringLiteral("b"), QStringLiteral("коллеги"));
        QCoro::waitFor(page->refresh());
        QCoro::waitFor(page->refresh());
        QCOMPARE(server->fullLoads(), loads + 1);
        QCOMPARE(textsOf(page->workspace()->snapshot()).size(), 2);

        // The timer looks by itself; from a tagged server each look is one small answer.
        server->sendTags(true);
        QCoro::waitFor(page->load());
        const int before = server->notModified();
        page->setRefreshIntervals(std::chrono::milliseconds(30), std::chrono::minutes(2));
        QTRY_VERIFY(server->notModified() >= before + 3);
    }

    // No look while a save runs: the save's own answer is what is current.
    void noRefreshWhileSaving()
    {
        open({});
        server->holdSaves();
        auto saving = page->saveChange(addNote(note(QStringLiteral("1"), QStringLiteral("первая"))));
        QTRY_COMPARE(server->puts().size(), 1);
        QVERIFY(page->saving());
        const int looks = server->notModified() + server->fullLoads();
        QCoro::waitFor(page->refresh());
        QCOMPARE(server->notModified() + server->fullLoads(), looks);
        server->http().release();
        QCOMPARE(QCoro::waitFor(std::move(saving)).status, Status::Saved);
    }
};

QTEST_MAIN(TestSavingChanges)
#include "tst_saving_changes.moc"
