#pragma once

// The workspace screen's page against a server on loopback that answers a generated workspace,
// no booking requests and no team. Made in main after the application and let go before it: the
// server runs a thread of its own.

#include "core/api/crm_api.h"
#include "features/workspace/orders/orders_page_state.h"
#include "loopback_server.h"
#include "workspace_generator.h"

#include <QCoroTask>

#include <memory>

struct LoopbackScreen {
    loopback::Server server;
    std::unique_ptr<CrmApi> api;
    std::unique_ptr<OrdersPageState> page;
    qsizetype orders = 0;

    // A fresh page for a workspace of `count` orders, not loaded yet; nothing when it is served.
    void serve(qsizetype count)
    {
        if (orders == count)
            return;
        server.on("GET", "/api/v1/workspace",
                  loopback::Response::json(testsupport::cachedWorkspaceBytes(count)));
        server.on("GET", "/api/appointments", loopback::Response::json(R"({"appointments":[]})"));
        server.on("GET", "/api/team", loopback::Response::json("{}"));
        api = std::make_unique<CrmApi>(server.baseUrl());
        page = std::make_unique<OrdersPageState>();
        page->setApi(api.get());
        orders = count;
    }
    void load()
    {
        QCoro::waitFor(page->load());
        server.clearRequests();
    }
};
