#include "workspace.h"

#include "json_fields.h"

#include <algorithm>

using namespace fields;

Workspace Workspace::fromJson(const json::Object &document)
{
    const json::Object snapshot = requiredMap(document.find(u"snapshot"), "snapshot");
    const json::Value &ordersValue = snapshot.get(u"orders");
    if (!ordersValue.isArray())
        throw FormatError("snapshot.orders must be a list");
    const json::Array records = ordersValue.toArray();

    Workspace workspace;
    workspace.m_orders = Order::listFromJson(records);

    const json::Value &readOnly = document.get(u"readOnly");
    if (!readOnly.isBool())
        throw FormatError("readOnly must be a boolean");
    workspace.m_readOnly = readOnly.toBool();

    QStringView name;
    const json::Value &profile = snapshot.get(u"organizationProfile");
    if (profile.isObject())
        name = string(profile.toObject().find(u"name"), "name").trimmed();

    workspace.m_version = requiredInt(document.find(u"version"), "version");
    workspace.m_organizationName = name.isEmpty() ? QStringLiteral("Сервис Velmora") : name.toString();
    // A top-level object of its own; the values under its keys stay shared.
    workspace.m_snapshot = json::ObjectBuilder(snapshot).build();
    return workspace;
}

Workspace Workspace::sortedNewestFirst() const
{
    const auto newer = [](const Order &a, const Order &b) {
        return a.createdAt() > b.createdAt();
    };
    // Workspaces mostly keep their orders newest first already; the list then stays shared rather
    // than copied order by order for a sort that changes nothing.
    if (std::is_sorted(m_orders.cbegin(), m_orders.cend(), newer))
        return *this;
    Workspace sorted = *this;
    std::stable_sort(sorted.m_orders.begin(), sorted.m_orders.end(), newer);
    return sorted;
}

Workspace Workspace::withVersion(qint64 version) const
{
    Workspace changed = *this;
    changed.m_version = version;
    return changed;
}
