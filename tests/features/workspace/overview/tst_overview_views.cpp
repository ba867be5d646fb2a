// Qt Quick tests of the section frame and the organization profile dialog, on the real workspace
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

class SectionsFixture : public views::Fixture {
    Q_OBJECT

public:
    // A server with a small workspace whose profile is named `organization`, a team of
    // `memberCount` members, and a save that answers with the next version.
    Q_INVOKABLE CrmApi *serve(const QString &organization, int memberCount, bool readOnly)
    {
        // Built with json values: moc reads this file, and raw strings full of quotes confuse it.
        const json::Object profile{{u"name", organization}, {u"legacy", true}};
        const json::Object snapshot{
            {u"orders", json::Array()}, {u"organizationProfile", profile}, {u"custom", json::Array{1}}};
        json::ArrayBuilder members;
        for (int i = 0; i < memberCount; ++i)
            members.append(json::Object{{u"id", QStringLiteral("m%1").arg(i)},
                                        {u"name", QStringLiteral("Сотрудник %1").arg(i)},
                                        {u"role", "technician"},
                                        {u"active", true}});
        const json::Object team{{u"members", members.build()}};
        return clientOf(views::workspaceServer(snapshot, readOnly, json::Array(), team));
    }
};

VELMORA_VIEWS_TEST_MAIN(overview_views, SectionsFixture)
#include "tst_overview_views.moc"
