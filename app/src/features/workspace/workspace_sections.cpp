/*
 * Makes a page's sections on first request and keeps them until the page changes. handlers goes
 * through section, so asking for handlers can create the section too, while dialog lookups need no
 * page.
 */
#include "workspace_sections.h"

#include "features/workspace/workspace_session.h"

WorkspaceSections::WorkspaceSections(QObject *parent)
    : QObject(parent)
{}

WorkspaceSections::~WorkspaceSections() = default;

void WorkspaceSections::setPage(WorkspaceSession *page)
{
    if (m_page == page)
        return;
    m_page = page;
    // These sections were made with the previous page. Clearing destroys them, so Section pointers
    // taken earlier must not be used afterwards.
    m_sections.clear();
    emit pageChanged();
}

Section *WorkspaceSections::section(SectionId::Id id)
{
    if (const auto found = m_sections.find(id); found != m_sections.end())
        return found->second.get();
    const SectionEntry *entry = SectionRegistry::find(id);
    // Nothing is stored on failure, so a request made before the page is set can succeed later.
    if (!m_page || !entry || !entry->make)
        return nullptr;
    return m_sections.emplace(id, entry->make(m_page)).first->second.get();
}

QObject *WorkspaceSections::handlers(SectionId::Id id)
{
    Section *made = section(id);
    QObject *handlers = made ? made->handlers() : nullptr;
    // The section owns them; the engine must never collect them.
    if (handlers)
        QQmlEngine::setObjectOwnership(handlers, QQmlEngine::CppOwnership);
    return handlers;
}

QString WorkspaceSections::dialogSource(DialogKind::Kind kind)
{
    return SectionRegistry::dialogSource(kind);
}
