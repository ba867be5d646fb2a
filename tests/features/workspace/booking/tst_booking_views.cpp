// Qt Quick tests of the section "Онлайн-запись", its status dialog and its settings dialog, on the
// real workspace screen (OrdersPage with its DialogRouter) loading from a loopback server.

#include "core/api/crm_api.h"
#include "json.h"
#include "loopback_server.h"
#include "views_fixture.h"
#include "views_test.h"

#include <QQmlEngine>
#include <QtQuickTest>

class BookingFixture : public views::Fixture {
    Q_OBJECT

public:
    // A workspace whose booking settings have one service and the seven days (Sunday off), and
    // two requests of which one is new. Saves answer with the next version, the request calls
    // with success.
    Q_INVOKABLE CrmApi *serve()
    {
        // Built with json values: moc reads this file, and raw strings full of quotes confuse it.
        json::ArrayBuilder schedule;
        for (int weekday = 0; weekday < 7; ++weekday)
            schedule.append(json::Object{
                {u"weekday", weekday}, {u"enabled", weekday != 0}, {u"start", u"10:00"}, {u"end", u"19:00"}});
        const json::Object settings{{u"enabled", true},
                                    {u"title", u"Запись в сервис"},
                                    {u"description", u""},
                                    {u"services", json::Array{json::Object{{u"id", u"service-1"},
                                                                           {u"name", u"Диагностика"},
                                                                           {u"durationMinutes", 30},
                                                                           {u"priceKopecks", 0},
                                                                           {u"active", true}}}},
                                    {u"schedule", schedule.build()},
                                    {u"widgetColor", u"red"}};
        const json::Object snapshot{{u"orders", json::Array()}, {u"bookingSettings", settings}};
        const json::Array requests{json::Object{{u"id", u"a1"},
                                                {u"status", u"new"},
                                                {u"isRead", false},
                                                {u"date", u"2026-12-20"},
                                                {u"time", u"11:00"},
                                                {u"serviceName", u"Диагностика"},
                                                {u"clientName", u"Ольга"}},
                                   json::Object{{u"id", u"a2"},
                                                {u"status", u"confirmed"},
                                                {u"isRead", true},
                                                {u"date", u"2026-12-21"},
                                                {u"time", u"12:30"},
                                                {u"serviceName", u"Диагностика"},
                                                {u"clientName", u"Пётр"}}};
        auto server = views::workspaceServer(snapshot, false, requests);
        server->on("PATCH", "/api/appointments", loopback::Response::json("{}"));
        server->on("PATCH", "/api/appointments/a1", loopback::Response::json("{}"));
        return clientOf(std::move(server));
    }
};

VELMORA_VIEWS_TEST_MAIN(booking_views, BookingFixture)
#include "tst_booking_views.moc"
