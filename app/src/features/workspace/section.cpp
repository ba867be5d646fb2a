/*
 * Turns what a section composes into a view whose rows and actions can be run by id, and keeps the
 * registry of sections. build() must come before activate(), which knows only the handlers of the
 * last build. The registry functions share one list, where add() keeps a single entry per section
 * id.
 */
#include "section.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

std::vector<std::unique_ptr<SectionEntry>> &registered()
{
    // Created on first use, so registrations in other source files can run in any order at load.
    // Holding entries by pointer keeps their addresses stable while the vector grows, which
    // callers of find() depend on.
    static std::vector<std::unique_ptr<SectionEntry>> entries;
    return entries;
}

const QString actionPrefix = QStringLiteral("action:");

} // namespace

SectionView Section::build(const SectionInputs &inputs)
{
    SectionView view = compose(inputs);
    // Handlers of the previous build are dropped, so an id that is gone from the view runs
    // nothing.
    m_handlersById.clear();
    // Whatever a builder attached, a section that may not act offers nothing to press or tap.
    if (!inputs.editable) {
        for (OverviewRow &row : view.rows)
            row.onTap = nullptr;
        for (OverviewAction &action : view.actions)
            action.onPressed = nullptr;
    }
    QSet<QString> taken;
    for (qsizetype i = 0; i < view.rows.size(); ++i) {
        OverviewRow &row = view.rows[i];
        // Records without an id, or sharing one, still need a key of their own in this view.
        if (row.id.isEmpty() || taken.contains(row.id))
            row.id = QStringLiteral("#") + QString::number(i);
        // Rows with ids "a", "a" and "" end up as "a", "#1" and "#2".
        taken.insert(row.id);
        if (row.onTap)
            m_handlersById.insert(row.id, row.onTap);
    }
    for (OverviewAction &action : view.actions) {
        // The prefix keeps an action apart from a row whose record id equals its label.
        action.id = actionPrefix + (action.id.isEmpty() ? action.label : action.id);
        // When two actions share an id, the first one with a handler keeps it.
        if (action.onPressed && !m_handlersById.contains(action.id))
            m_handlersById.insert(action.id, action.onPressed);
    }
    return view;
}

void Section::activate(const QString &id)
{
    // A copy: the handler may rebuild the section while it runs.
    const std::function<void()> handler = m_handlersById.value(id);
    if (handler)
        handler();
}

QList<const SectionEntry *> SectionRegistry::entries()
{
    QList<const SectionEntry *> list;
    for (const auto &entry : registered())
        list.append(entry.get());
    // Registration order depends on how static objects are initialised across source files, so the
    // order shown comes from the enum.
    std::stable_sort(list.begin(), list.end(),
                     [](const SectionEntry *a, const SectionEntry *b) { return a->id < b->id; });
    return list;
}

const SectionEntry *SectionRegistry::find(SectionId::Id id)
{
    for (const auto &entry : registered()) {
        if (entry->id == id)
            return entry.get();
    }
    return nullptr;
}

const SectionEntry *SectionRegistry::findByTitle(const QString &title)
{
    for (const auto &entry : registered()) {
        if (entry->title == title)
            return entry.get();
    }
    return nullptr;
}

QString SectionRegistry::dialogSource(DialogKind::Kind kind)
{
    for (const auto &entry : registered()) {
        for (const SectionDialog &dialog : entry->dialogs) {
            if (dialog.kind == kind)
                return QStringLiteral("qrc:/Velmora/") + dialog.file;
        }
    }
    return {};
}

void SectionRegistry::add(SectionEntry entry)
{
    // Replacing destroys the old entry, so pointers to it from find() or entries() must not be
    // kept across this call.
    remove(entry.id);
    registered().push_back(std::make_unique<SectionEntry>(std::move(entry)));
}

void SectionRegistry::remove(SectionId::Id id)
{
    auto &entries = registered();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [id](const auto &entry) { return entry->id == id; }),
        entries.end());
}
