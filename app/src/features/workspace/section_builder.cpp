/*
 * Turns the page's state and a selected title into the content of the frame, in one pass that
 * stores nothing. Whether a workspace is held is settled first, since everything later
 * dereferences it; after that the registry entry for the title decides between a section's own
 * builder and the fallback view.
 */
#include "section_builder.h"

#include "features/workspace/workspace_session.h"

SectionView fallbackSection()
{
    SectionView view;
    view.icon = QStringLiteral("dashboard");
    view.subtitle = QStringLiteral("Раздел CRM");
    view.emptyText = QStringLiteral("В этом разделе пока нет данных");
    return view;
}

SectionContent buildSection(const WorkspaceSession &page, const QString &title, Section *section, bool isDark)
{
    SectionContent content;
    if (!page.hasWorkspace()) {
        // A reload while a workspace is held keeps showing it; only the first load spins.
        if (page.loading()) {
            content.phase = SectionContent::Phase::Loading;
        } else {
            content.phase = SectionContent::Phase::Failed;
            content.errorMessage = page.hasError() ? page.error() : sectionLoadFailedText;
        }
        return content;
    }
    content.phase = SectionContent::Phase::Ready;
    const Workspace &workspace = *page.workspace();
    const bool readOnly = workspace.readOnly();
    const SectionEntry *entry = SectionRegistry::findByTitle(title);
    // Declared outside the branch so that an instance made here outlives build(). It dies when
    // this function returns, which is why the flag passed to build() is false for it: a handler
    // bound to it would dangle.
    std::unique_ptr<Section> unattached;
    if (entry && entry->make && !section) {
        unattached = entry->make(nullptr);
        section = unattached.get();
    }
    if (entry && entry->make && section) {
        content.view =
            section->build({workspace, page.appointments(), page.team(), !unattached && !readOnly, isDark});
    } else {
        content.view = fallbackSection();
    }
    // Set last, so the selected title replaces whatever a builder wrote.
    content.view.title = title;
    // Whatever a builder attached, a read-only workspace offers nothing to press or tap.
    if (readOnly) {
        for (OverviewAction &action : content.view.actions)
            action.onPressed = nullptr;
        for (OverviewRow &row : content.view.rows)
            row.onTap = nullptr;
    }
    return content;
}
