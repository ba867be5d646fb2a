// Qt Quick tests of the section "Таблицы", its name dialog and its editor, on the real workspace
// screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "ui/crm_theme.h"
#include "views_fixture.h"
#include "views_test.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

class SpreadsheetsFixture : public views::Fixture {
    Q_OBJECT

public:
    // A workspace with two spreadsheets: "Пустая" without cells, then "Большая" with
    // `bigCells` filled cells on a sheet of 10000 × 12. Saves answer with the next version.
    Q_INVOKABLE CrmApi *serve(int bigCells)
    {
        // Built with json values: moc reads this file, and raw strings full of quotes confuse it.
        json::ObjectBuilder cells;
        for (int i = 0; i < bigCells; ++i)
            cells.insert(QStringLiteral("%1:%2").arg(i / 12).arg(i % 12),
                         QStringLiteral("значение %1").arg(i));
        const auto sheet = [](json::Object cellsOfSheet, int rows) {
            return json::Object{{u"id", u"sheet-1"},       {u"name", u"Лист 1"},
                                {u"rowCount", rows},       {u"columnCount", 12},
                                {u"cells", cellsOfSheet},  {u"styles", json::Object()},
                                {u"merges", json::Array()}};
        };
        const json::Array spreadsheets{json::Object{{u"id", u"spreadsheet-1"},
                                                    {u"title", u"Пустая"},
                                                    {u"sheets", json::Array{sheet({}, 30)}}},
                                       json::Object{{u"id", u"spreadsheet-2"},
                                                    {u"title", u"Большая"},
                                                    {u"sheets", json::Array{sheet(cells.build(), 10000)}}}};
        const json::Object snapshot{{u"orders", json::Array()}, {u"spreadsheets", spreadsheets}};
        return clientOf(views::workspaceServer(snapshot));
    }
};

VELMORA_VIEWS_TEST_MAIN(spreadsheets_views, SpreadsheetsFixture)
#include "tst_spreadsheets_views.moc"
