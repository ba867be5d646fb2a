#include "page_handlers.h"

void PageHandlers::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

std::optional<Workspace> PageHandlers::editableWorkspace(const OrdersPageState *page)
{
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving() || !page->dialogs())
        return std::nullopt;
    return *page->workspace();
}

QCoro::Task<std::optional<json::Value>> PageHandlers::askToSave(QPointer<OrdersPageState> page,
                                                                DialogKind::Kind kind, json::Object inputs)
{
    QPointer<DialogHost> dialogs = page ? page->dialogs() : nullptr;
    if (!dialogs)
        co_return std::nullopt;
    std::optional<json::Value> result = co_await dialogs->open(kind, std::move(inputs));
    if (!page || !result)
        co_return std::nullopt;
    if (page->saving()) {
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return std::nullopt;
    }
    co_return result;
}

std::optional<json::Value> PageHandlers::entryAt(const json::Object &object, QStringView key, int index)
{
    const json::Array entries = OrdersPageState::snapshotList(object, key);
    if (index < 0 || index >= entries.size())
        return std::nullopt;
    return entries[index];
}

std::optional<json::Value> PageHandlers::snapshotEntryAt(QStringView key, int index) const
{
    if (!m_page || !m_page->workspace())
        return std::nullopt;
    return entryAt(m_page->workspace()->snapshot(), key, index);
}
