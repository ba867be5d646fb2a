// The cell coordinates both ways, the filled-cell list and the section's rows, as pure functions
// and a model under QAbstractItemModelTester.

#include "domain/workspace.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/spreadsheets/filled_cells_model.h"
#include "features/workspace/spreadsheets/spreadsheet_cells.h"
#include "features/workspace/spreadsheets/spreadsheet_editor_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheets_section.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <limits>

using spreadsheets::CellPosition;

namespace {

// Expected when a coordinate's letters or digits overflow 64 bits. It is typed qint64 because a
// test row must be given exactly the type its column was declared with.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

// Reads one role from the first row to the last, so a single comparison checks both content and
// order. A value with no text form comes out as an empty string.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, 0), role).toString();
    return values;
}

// Takes any JSON value, not just an array, so that a malformed list can be tested too. The
// workspace is never read-only, so a disabled action in section() comes from the handlers left out
// there, not from this flag.
Workspace workspaceWith(const json::Value &spreadsheets)
{
    const json::Object snapshot{{u"orders", json::Array()}, {u"spreadsheets", spreadsheets}};
    return Workspace::fromJson(json::Object{{u"snapshot", snapshot}, {u"version", 1}, {u"readOnly", false}});
}

} // namespace

// Each test with a _data partner runs once per row of that table, with the row's values fetched by
// column name. The other tests stand alone and build their own models and inputs.
class TestSpreadsheetCells : public QObject {
    Q_OBJECT

private slots:
    // Keys are zero-based "row:column", coordinates are letters and then a one-based row. The
    // letters have no zero digit: column 701 is number 702 = 26 * 26 + 26, so ZZ, and 702 needs a
    // third letter, AAA.
    void cellCoordinate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("coordinate");
        QTest::newRow("A1") << "0:0"
                            << "A1";
        QTest::newRow("Z1") << "0:25"
                            << "Z1";
        QTest::newRow("AA1") << "0:26"
                             << "AA1";
        QTest::newRow("AB10") << "9:27"
                              << "AB10";
        QTest::newRow("ZZ1") << "0:701"
                             << "ZZ1";
        QTest::newRow("AAA1") << "0:702"
                              << "AAA1";
        QTest::newRow("C5") << "4:2"
                            << "C5";
        QTest::newRow("L30") << "29:11"
                             << "L30";
        // Both numbers go up by one for display, and 9223372036854775807 + 1 no longer fits a
        // qint64. The row guards against signed overflow in that step.
        QTest::newRow("the largest row and column") << "9223372036854775807:9223372036854775807"
                                                    << "CRPXNLSKVLJFHH9223372036854775808";
        // Not a coordinate: the key comes back as it is.
        QTest::newRow("negative row") << "-1:0"
                                      << "-1:0";
        QTest::newRow("three parts") << "1:2:3"
                                     << "1:2:3";
        QTest::newRow("no colon") << "12"
                                  << "12";
        QTest::newRow("empty part") << ":3"
                                    << ":3";
        // QString::toLongLong would accept the surrounding space here and the plus sign below, so
        // the key needs a stricter check than a plain number conversion.
        QTest::newRow("spaces") << " 1:2"
                                << " 1:2";
        QTest::newRow("plus sign") << "+1:2"
                                   << "+1:2";
        QTest::newRow("fraction") << "1.5:2"
                                  << "1.5:2";
        // Beyond the qint64 range, so the key is returned untouched. Parsing a typed coordinate
        // differs: there a number this long becomes the largest value.
        QTest::newRow("twenty digits") << "99999999999999999999:0"
                                       << "99999999999999999999:0";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cellCoordinate()
    {
        QFETCH(QString, key);
        QFETCH(QString, coordinate);
        QCOMPARE(spreadsheets::cellCoordinate(key), coordinate);
    }

    // Parsed, then checked against a new sheet of 30 × 12 as the editor does.
    void parseCellCoordinate_data()
    {
        // In rows where "parses" is false, the row and column are fillers that are never compared.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<bool>("inNewSheet");
        // The LL suffix matters: the columns are qint64, and a plain int literal would fail the
        // type check of the test row.
        QTest::newRow("A1") << "A1" << true << 0LL << 0LL << true;
        QTest::newRow("Z1") << "Z1" << true << 0LL << 25LL << false;
        QTest::newRow("AA1") << "AA1" << true << 0LL << 26LL << false;
        QTest::newRow("AB10") << "AB10" << true << 9LL << 27LL << false;
        QTest::newRow("ZZ1") << "ZZ1" << true << 0LL << 701LL << false;
        QTest::newRow("AAA1") << "AAA1" << true << 0LL << 702LL << false;
        QTest::newRow("a1") << "a1" << true << 0LL << 0LL << true;
        QTest::newRow("b7") << "b7" << true << 6LL << 1LL << true;
        // Case may be mixed within one coordinate. Both letters count as 1, so the column is 1 *
        // 26 + 1 = 27, index 26, which parses but lies outside 12 columns.
        QTest::newRow("aA10") << "aA10" << true << 9LL << 26LL << false;
        QTest::newRow("spaces around") << "  c3 " << true << 2LL << 2LL << true;
        // L is the twelfth letter, index 11, and row 30 is index 29: the far corner of a 30 × 12
        // sheet. The next two rows step over each edge by one.
        QTest::newRow("L30: the last cell") << "L30" << true << 29LL << 11LL << true;
        QTest::newRow("M1: one column past") << "M1" << true << 0LL << 12LL << false;
        QTest::newRow("A31: one row past") << "A31" << true << 30LL << 0LL << false;
        // Too long for 64 bits: beyond every sheet, never a wrapped number.
        QTest::newRow("a hundred letters") << QString(100, u'Z') + u'1' << true << 0LL << largest << false;
        // The same limit as above, reached through the digits: the row becomes the largest value
        // while the column stays 0.
        QTest::newRow("twenty digits") << "A99999999999999999999" << true << largest << 0LL << false;
        // Rows count from 1, so there is no row 0. The next row shows that a leading zero is
        // refused too, not read as A1.
        QTest::newRow("A0") << "A0" << false << 0LL << 0LL << false;
        QTest::newRow("A01") << "A01" << false << 0LL << 0LL << false;
        QTest::newRow("1A") << "1A" << false << 0LL << 0LL << false;
        QTest::newRow("A 1") << "A 1" << false << 0LL << 0LL << false;
        // U+0410 looks like A but is another character. A test such as QChar::isLetter would let
        // it through, so the letters have to be limited to Latin ones.
        QTest::newRow("Cyrillic letter that looks Latin")
            << QString(QChar(0x0410)) + u'1' << false << 0LL << 0LL << false;
        QTest::newRow("letters only") << "AB" << false << 0LL << 0LL << false;
        QTest::newRow("digits only") << "12" << false << 0LL << 0LL << false;
        QTest::newRow("empty") << "" << false << 0LL << 0LL << false;
        // The minus sign is neither a letter nor a digit, so this is no coordinate at all, rather
        // than one with a negative row.
        QTest::newRow("sign") << "A-1" << false << 0LL << 0LL << false;
        QTest::newRow("range") << "A1:B2" << false << 0LL << 0LL << false;
    }
    void parseCellCoordinate()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(qint64, row);
        QFETCH(qint64, column);
        QFETCH(bool, inNewSheet);
        const std::optional<CellPosition> parsed = spreadsheets::parseCellCoordinate(text);
        // A failed QCOMPARE leaves the function, so the position is dereferenced only when parsing
        // went as the row expects.
        QCOMPARE(parsed.has_value(), parses);
        if (parsed)
            QCOMPARE(*parsed, (CellPosition{row, column}));

        // A fresh editor for each row, also for text that does not parse: applyCell() has to
        // refuse malformed text and out-of-range cells alike, with the same message.
        SpreadsheetEditorDialogState editor;
        editor.setInputs(DialogHost::wrap(SpreadsheetEditorDialogState::makeInputs(
            spreadsheets::newSpreadsheetRecord(QStringLiteral("Лист"), currentInstant()))));
        // applyCell() works on the two fields as they stand, so both are filled first, and the
        // inputs come before them because they set the sheet's size.
        editor.setValue(SpreadsheetEditorDialogState::cellKey, text);
        editor.setValue(SpreadsheetEditorDialogState::valueKey, QStringLiteral("x"));
        QCOMPARE(editor.applyCell(), inNewSheet);
        QCOMPARE(editor.message(),
                 inNewSheet ? QString() : QStringLiteral("Введите ячейку в пределах таблицы"));
        // A refused cell must leave no trace in the working cells, and the new sheet starts with
        // none.
        QCOMPARE(editor.workingCells().size(), inNewSheet ? 1 : 0);
        // The cell is stored under its canonical key, not under the text typed: "  c3 " ends up as
        // "2:2". keyAt(0) needs the one cell that the size check has just confirmed.
        if (inNewSheet)
            QCOMPARE(editor.workingCells().keyAt(0), spreadsheets::cellKey({row, column}));
    }

    // A coordinate survives the round trip through its key.
    void roundTrip()
    {
        // Pairs around the points where the letters carry or grow: 25 and 26 are Z and AA, 51 and
        // 52 AZ and BA, 701 and 702 ZZ and AAA, 18277 and 18278 ZZZ and AAAA.
        for (qint64 column :
             {0LL, 1LL, 25LL, 26LL, 51LL, 52LL, 701LL, 702LL, 18277LL, 18278LL, 123456789LL}) {
            const QString key = spreadsheets::cellKey({41, column});
            const std::optional<CellPosition> back =
                spreadsheets::parseCellCoordinate(spreadsheets::cellCoordinate(key));
            // Had cellCoordinate() handed the key back unconverted, its colon would make parsing
            // fail here. The key is printed to tell which column of the loop broke.
            QVERIFY2(back, qPrintable(key));
            QCOMPARE(*back, (CellPosition{41, column}));
        }
    }

    // Sorted by key text in character-code order; applied cells keep that order row by row.
    void filledCellsInCharacterCodeOrder()
    {
        FilledCellsModel model;
        // Attached before the first reset, so that the tester follows every later change and
        // reports a broken model rule as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Keys are given out of order, so the expected lists can only come from sorting. The
        // values mix strings with a number, a boolean and a null.
        const json::Object cells{{u"0:2", u"c"}, {u"1:0", u"A2"}, {u"0:10", u"k"}, {u"10:0", u"A11"},
                                 {u"0:0", u"a"}, {u"0:11", 7},    {u"0:1", true},  {u"2:0", nullptr}};
        model.reset(cells);
        // Text order, not numeric: "0:10" precedes "0:2" because '1' is before '2', and "10:0"
        // precedes "1:0" because '0' comes before ':' in character code.
        QCOMPARE(column(model, FilledCellsModel::KeyRole),
                 (QStringList{"0:0", "0:1", "0:10", "0:11", "0:2", "10:0", "1:0", "2:0"}));
        QCOMPARE(column(model, FilledCellsModel::CoordinateRole),
                 (QStringList{"A1", "B1", "K1", "L1", "C1", "A11", "A2", "A3"}));
        // Values other clients wrote show in their JSON form.
        QCOMPARE(column(model, FilledCellsModel::TextRole),
                 (QStringList{"a", "true", "k", "7", "c", "A11", "A2", ""}));

        // Created after the reset, so the spies count only the single-cell edits below.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setCell(QStringLiteral("1:1"), QStringLiteral("B2"));
        QCOMPARE(inserted.size(), 1);
        // The second argument of rowsInserted is the first new row. "1:1" sorts after "1:0" at row
        // 6 and before "2:0", so it lands at 7.
        QCOMPARE(inserted[0][1].toInt(), 7);
        // The key is already there, so its row is updated in place: one dataChanged for row 2, and
        // no insertion or removal.
        model.setCell(QStringLiteral("0:10"), QStringLiteral("K"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 2);
        model.removeCell(QStringLiteral("0:0"));
        // No such key is held, so nothing may be signalled: the count of removals stays at the one
        // for "0:0".
        model.removeCell(QStringLiteral("5:5"));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(column(model, FilledCellsModel::KeyRole),
                 (QStringList{"0:1", "0:10", "0:11", "0:2", "10:0", "1:0", "1:1", "2:0"}));
        // The changed cell moved from row 2 to row 1 when "0:0" in front of it was removed.
        QCOMPARE(model.data(model.index(1, 0), FilledCellsModel::TextRole).toString(), QStringLiteral("K"));
    }

    void spreadsheetRow_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // Only the first sheet is counted: 3, not the 7 cells of both sheets together.
        QTest::newRow("title and three cells, more on a second sheet")
            << QByteArray(R"({"title":"Поставщики","sheets":[{"cells":{"0:0":"a","0:1":"b","5:5":"c"}},)"
                          R"({"cells":{"0:0":"x","0:1":"y","0:2":"z","0:3":"w"}}]})")
            << "Поставщики"
            << "Заполнено ячеек: 3";
        QTest::newRow("name before title")
            << QByteArray(R"({"name":" Смены ","title":"Табель","sheets":[]})") << "Смены"
            << "Заполнено ячеек: 0";
        QTest::newRow("blank name, blank title")
            << QByteArray(R"({"name":"  ","title":"","sheets":[{"cells":{}}]})") << "Таблица"
            << "Заполнено ячеек: 0";
        // The count does not move on to the next object: a first sheet that is not one gives 0,
        // although the second sheet has a cell.
        QTest::newRow("first sheet not an object")
            << QByteArray(R"({"title":"T","sheets":[7,{"cells":{"0:0":"a"}}]})") << "T"
            << "Заполнено ячеек: 0";
        // The two array elements are not taken for cells; the count needs an object keyed by
        // position.
        QTest::newRow("cells not an object")
            << QByteArray(R"({"title":"T","sheets":[{"cells":["a","b"]}]})") << "T"
            << "Заполнено ячеек: 0";
        QTest::newRow("not an object") << QByteArray(R"("таблица")") << "Таблица"
                                       << "Заполнено ячеек: 0";
    }
    void spreadsheetRow()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const OverviewRow row = spreadsheets::spreadsheetRow(json::parse(entry), {});
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.icon, QStringLiteral("table"));
    }

    // Every entry counts and gets a row; only objects open the editor, each with itself.
    void section()
    {
        // The bare number sits between two objects on purpose: if rows and entries were matched by
        // an index that skips it, the last row would open the wrong one.
        const json::Value list =
            json::parse(R"([{"id":"s1","title":"Первая"},5,{"id":"s2","name":"Вторая"}])");
        QList<json::Value> opened;
        int added = 0;
        // Both callbacks hold references to locals of this test, so the view must not be used
        // after they are gone.
        const SectionView view = spreadsheets::spreadsheetsSection(
            workspaceWith(list), [&added] { ++added; }, [&opened](json::Value entry) { opened << entry; });
        QCOMPARE(view.icon, QStringLiteral("table"));
        QCOMPARE(view.subtitle, QStringLiteral("Рабочие таблицы организации"));
        QCOMPARE(view.emptyText, QStringLiteral("Рабочих таблиц пока нет"));
        QCOMPARE(view.metrics, (QList<OverviewMetric>{{QStringLiteral("Таблиц"), QStringLiteral("3")}}));
        QCOMPARE(view.actions.size(), 1);
        QCOMPARE(view.actions[0].label, QStringLiteral("Создать таблицу"));
        view.actions[0].onPressed();
        // Exactly one after one press, so a call made while the view was being built would show up
        // here.
        QCOMPARE(added, 1);
        QCOMPARE(view.rows.size(), 3);
        QCOMPARE(view.rows[0].title, QStringLiteral("Первая"));
        QCOMPARE(view.rows[1].title, QStringLiteral("Таблица"));
        QVERIFY(!view.rows[1].onTap);
        view.rows[2].onTap();
        QCOMPARE(opened, (QList<json::Value>{list.toArray()[2]}));

        // No handlers (a read-only workspace): the action is disabled and no row opens.
        const SectionView still = spreadsheets::spreadsheetsSection(workspaceWith(list), {}, {});
        QVERIFY(!still.actions[0].onPressed);
        QVERIFY(!still.rows[0].onTap);

        // A list that is not an array is treated as empty: the metric shows 0 and there are no
        // rows.
        const SectionView none = spreadsheets::spreadsheetsSection(workspaceWith(json::Value(u"x")), {}, {});
        QCOMPARE(none.metrics[0].value, QStringLiteral("0"));
        QVERIFY(none.rows.isEmpty());
    }

    // What an edit writes onto the spreadsheet as it is now: the title only when the user changed
    // it from what the editor showed, the cells the user set or removed, everything else as now.
    void editedOnto_data()
    {
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<QByteArray>("edited");
        QTest::addColumn<QByteArray>("expected");
        // Shown: {"id":"s","title":" Смены ","sheets":[{"cells":{"0:0":"a","0:1":"b"}},{"n":2}]}
        QTest::newRow("nothing changed but the time")
            << QByteArray(
                   R"({"id":"s","title":" Смены ","sheets":[{"cells":{"0:0":"a","0:1":"b"}},{"n":2}]})")
            << QByteArray(
                   R"({"id":"s","title":"Смены","updatedAt":"T","sheets":[{"cells":{"0:0":"a","0:1":"b"}}]})")
            << QByteArray(
                   R"({"id":"s","title":" Смены ","sheets":[{"cells":{"0:0":"a","0:1":"b"}},{"n":2}],"updatedAt":"T"})");
        // Three-way merge: "0:0" is unchanged from what was shown, so their value stays; "0:1" is
        // missing from the edit, so it is removed; "1:1" is new and is added. The edited title
        // equals the shown one once trimmed, so theirs stays.
        QTest::newRow("their title and cells stay beside mine")
            << QByteArray(
                   R"({"id":"s","title":"Их","sheets":[{"cells":{"0:0":"их","0:1":"b","2:2":"c"},"x":1},{"n":3}],"k":1})")
            << QByteArray(
                   R"({"id":"s","title":"Смены","updatedAt":"T","sheets":[{"cells":{"0:0":"a","1:1":"моё"}}]})")
            << QByteArray(
                   R"({"id":"s","title":"Их","sheets":[{"cells":{"0:0":"их","2:2":"c","1:1":"моё"},"x":1},{"n":3}],"k":1,"updatedAt":"T"})");
        // The cells they removed do not come back: "a" and "b" in the edit equal what was shown,
        // so they count as untouched.
        QTest::newRow("my title over theirs")
            << QByteArray(R"({"id":"s","title":"Их","sheets":[{"cells":{}}]})")
            << QByteArray(
                   R"({"id":"s","title":"Мои","updatedAt":"T","sheets":[{"cells":{"0:0":"a","0:1":"b"}}]})")
            << QByteArray(R"({"id":"s","title":"Мои","sheets":[{"cells":{}}],"updatedAt":"T"})");
    }
    void editedOnto()
    {
        QFETCH(QByteArray, now);
        QFETCH(QByteArray, edited);
        QFETCH(QByteArray, expected);
        const json::Object shown =
            json::parse(R"({"id":"s","title":" Смены ","sheets":[{"cells":{"0:0":"a","0:1":"b"}},{"n":2}]})")
                .toObject();
        // Compared as serialized text because key order matters too: keys keep the order of the
        // current spreadsheet, and a new "updatedAt" goes to the end, not where the edited copy
        // has it.
        QCOMPARE(json::serialize(spreadsheets::editedOnto(json::parse(now).toObject(), shown,
                                                          json::parse(edited).toObject())),
                 expected);
    }

    // What the editor refuses to open, and what it takes.
    void editRefusal_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("refusal");
        const QString unknown = QStringLiteral("Таблицу нельзя открыть: неизвестный формат");
        const QString noId = QStringLiteral("Таблицу нельзя открыть: у неё нет идентификатора");
        QTest::newRow("written here")
            << QByteArray(R"({"id":"s","sheets":[{"rowCount":30,"columnCount":12}]})") << QString();
        QTest::newRow("sizes missing") << QByteArray(R"({"id":"s","sheets":[{}]})") << QString();
        // Whole numbers pass however they are written: 2e1 is 20.
        QTest::newRow("integral doubles")
            << QByteArray(R"({"id":"s","sheets":[{"rowCount":5.0,"columnCount":2e1}]})") << QString();
        // Sizes are checked on the first sheet only. Further sheets just have to be objects, as
        // the row with "x" for a second sheet shows.
        QTest::newRow("other sheets anything objects")
            << QByteArray(R"({"id":"s","sheets":[{},{"rowCount":"x"}]})") << QString();
        QTest::newRow("no id") << QByteArray(R"({"sheets":[{}]})") << noId;
        QTest::newRow("null id") << QByteArray(R"({"id":null,"sheets":[{}]})") << noId;
        QTest::newRow("id a number") << QByteArray(R"({"id":7,"sheets":[{}]})") << noId;
        QTest::newRow("id empty") << QByteArray(R"({"id":"","sheets":[{}]})") << noId;
        QTest::newRow("no sheets") << QByteArray(R"({"id":"s"})") << unknown;
        QTest::newRow("empty sheets") << QByteArray(R"({"id":"s","sheets":[]})") << unknown;
        QTest::newRow("sheets an object") << QByteArray(R"({"id":"s","sheets":{"0":{}}})") << unknown;
        QTest::newRow("a sheet not an object") << QByteArray(R"({"id":"s","sheets":[{},"x"]})") << unknown;
        QTest::newRow("rowCount text") << QByteArray(R"({"id":"s","sheets":[{"rowCount":"30"}]})") << unknown;
        QTest::newRow("rowCount 0") << QByteArray(R"({"id":"s","sheets":[{"rowCount":0}]})") << unknown;
        QTest::newRow("columnCount fraction")
            << QByteArray(R"({"id":"s","sheets":[{"columnCount":2.5}]})") << unknown;
        // A null size is refused, unlike a missing one.
        QTest::newRow("columnCount null")
            << QByteArray(R"({"id":"s","sheets":[{"columnCount":null}]})") << unknown;
        // 1e19 is whole but above the qint64 maximum of about 9.22e18. Converting such a double to
        // an integer is undefined in C++, so the range has to be checked first.
        QTest::newRow("rowCount past 64 bits")
            << QByteArray(R"({"id":"s","sheets":[{"rowCount":1e19}]})") << unknown;
        QTest::newRow("not an object") << QByteArray("[1]") << unknown;
    }
    void editRefusal()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, refusal);
        // No refusal reads as an empty string, which is what the accepted rows expect.
        QCOMPARE(spreadsheets::editRefusal(json::parse(entry)).value_or(QString()), refusal);
    }
};

// The generated main() creates the application object and runs the slots. The class is declared in
// a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestSpreadsheetCells)
#include "tst_spreadsheet_cells.moc"
