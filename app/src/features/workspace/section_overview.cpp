/*
 * Exposes the section a page shows to QML as properties and three list models. The setters and the
 * page's signals all lead to rebuild(), which gathers the inputs, returns early when they match
 * the last ones built from, and otherwise has buildSection() make the content and moves it into
 * the models. Taps and presses go the other way: an id comes in from the view and is passed to the
 * section instance, looked up afresh from the page's current title.
 */
#include "section_overview.h"

#include "features/workspace/workspace_session.h"
#include "section_builder.h"

#include <utility>

namespace {

// Two std::function targets cannot be compared, so only the presence of a handler counts. A row
// whose handler merely changed target is not reported, yet replaceRows() still stores the new
// handler.
bool sameRow(const OverviewRow &a, const OverviewRow &b)
{
    return a.title == b.title && a.subtitle == b.subtitle && a.icon == b.icon && a.id == b.id &&
           bool(a.onTap) == bool(b.onTap);
}

bool sameAction(const OverviewAction &a, const OverviewAction &b)
{
    return a.label == b.label && a.icon == b.icon && a.id == b.id && bool(a.onPressed) == bool(b.onPressed);
}

} // namespace

int OverviewRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OverviewRowsModel::data(const QModelIndex &index, int role) const
{
    // Guards the subscript below: an index that is out of range, has a parent or belongs to
    // another model yields an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OverviewRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case IconRole:
        return row.icon;
    case TappableRole:
        return bool(row.onTap);
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverviewRowsModel::roleNames() const
{
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {IconRole, "icon"},
            {TappableRole, "tappable"},
            {IdRole, "rowId"}};
}

void OverviewRowsModel::setRows(QList<OverviewRow> rows)
{
    replaceRows(m_rows, std::move(rows), sameRow);
}

int OverviewMetricsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_metrics.size());
}

QVariant OverviewMetricsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OverviewMetric &metric = m_metrics[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return metric.label;
    case CaptionRole:
        return metric.label.toUpper();
    case ValueRole:
        return metric.value;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverviewMetricsModel::roleNames() const
{
    return {{LabelRole, "label"}, {CaptionRole, "caption"}, {ValueRole, "value"}};
}

void OverviewMetricsModel::setMetrics(QList<OverviewMetric> metrics)
{
    replaceRows(m_metrics, std::move(metrics), std::equal_to<OverviewMetric>());
}

int OverviewActionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_actions.size());
}

QVariant OverviewActionsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OverviewAction &action = m_actions[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return action.label;
    case IconRole:
        return action.icon;
    case EnabledRole:
        return bool(action.onPressed);
    case IdRole:
        return action.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverviewActionsModel::roleNames() const
{
    return {
        {LabelRole, "label"}, {IconRole, "actionIcon"}, {EnabledRole, "actionEnabled"}, {IdRole, "actionId"}};
}

void OverviewActionsModel::setActions(QList<OverviewAction> actions)
{
    replaceRows(m_actions, std::move(actions), sameAction);
}

SectionOverviewState::SectionOverviewState(QObject *parent)
    : QObject(parent)
{
    // The first run finds no page and records its empty inputs, so the state begins as Loading
    // with empty lists.
    rebuild();
}

void SectionOverviewState::setPage(WorkspaceSession *page)
{
    if (m_page == page)
        return;
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (page) {
        for (auto signal : {&WorkspaceSession::workspaceChanged, &WorkspaceSession::sideListsChanged,
                            &WorkspaceSession::sectionChanged, &WorkspaceSession::loadingChanged,
                            &WorkspaceSession::errorChanged, &WorkspaceSession::savingChanged})
            connect(page, signal, this, &SectionOverviewState::rebuild);
    }
    // The content is brought up to date before pageChanged, so a listener of that signal already
    // reads the new page's section.
    rebuild();
    emit pageChanged();
}

void SectionOverviewState::setSections(WorkspaceSections *sections)
{
    if (m_sections == sections)
        return;
    m_sections = sections;
    rebuild();
    emit sectionsChanged();
}

void SectionOverviewState::setIsDark(bool dark)
{
    if (m_isDark == dark)
        return;
    m_isDark = dark;
    rebuild();
    emit isDarkChanged();
}

bool SectionOverviewState::Inputs::same(const Inputs &other) const
{
    // Two absent snapshots match, an absent and a present one do not, and two present ones match
    // only when they share their data. An equal but separately built snapshot counts as a change,
    // which costs a rebuild but avoids a deep comparison.
    const bool sameSnapshot = snapshot.has_value() == other.snapshot.has_value() &&
                              (!snapshot || snapshot->isSharedWith(*other.snapshot));
    return section == other.section && loading == other.loading && error == other.error && sameSnapshot &&
           version == other.version && readOnly == other.readOnly &&
           appointments.isSharedWith(other.appointments) && team.isSharedWith(other.team) &&
           isDark == other.isDark && owners == other.owners;
}

SectionOverviewState::Inputs SectionOverviewState::inputs() const
{
    Inputs inputs;
    inputs.isDark = m_isDark;
    // These addresses are only compared, so that swapping the page or the sections forces a
    // rebuild even if all the data matches.
    inputs.owners = {m_sections.data(), m_page.data()};
    if (m_page) {
        inputs.section = m_page->section();
        inputs.loading = m_page->loading();
        if (m_page->hasError())
            inputs.error = m_page->error();
        if (const std::optional<Workspace> &workspace = m_page->workspace()) {
            inputs.snapshot = workspace->snapshot();
            inputs.version = workspace->version();
            inputs.readOnly = workspace->readOnly();
        }
        inputs.appointments = m_page->appointments();
        inputs.team = m_page->team();
    }
    return inputs;
}

void SectionOverviewState::rebuild()
{
    Inputs current = inputs();
    if (m_built && m_built->same(current))
        return;
    // Recorded before the content is built and the signals go out, so a nested call during them
    // with unchanged inputs returns at once.
    m_built = std::move(current);

    SectionContent content;
    if (m_page) {
        const SectionEntry *entry = SectionRegistry::findByTitle(m_page->section());
        Section *section = entry && m_sections ? m_sections->section(entry->id) : nullptr;
        content = buildSection(*m_page, m_page->section(), section, m_isDark);
    }
    // Converted by number: both Phase enums must list Loading, Failed and Ready in the same order.
    m_phase = Phase(int(content.phase));
    m_errorMessage = content.errorMessage;
    m_icon = content.view.icon;
    m_title = content.view.title;
    m_subtitle = content.view.subtitle;
    m_emptyText = content.view.emptyText;
    m_metrics.setMetrics(std::move(content.view.metrics));
    m_actions.setActions(std::move(content.view.actions));
    m_rows.setRows(std::move(content.view.rows));
    emit contentChanged();
}

void SectionOverviewState::activateRow(const QString &id)
{
    // The id goes straight to the section; the onTap kept in the model serves here only to mark
    // the row as tappable.
    if (Section *section = shownSection())
        section->activate(id);
}

void SectionOverviewState::triggerAction(const QString &id)
{
    if (Section *section = shownSection())
        section->activate(id);
}

Section *SectionOverviewState::shownSection() const
{
    // Outside Ready no rows or actions are on display, so a late tap finds no section.
    if (!m_page || !m_sections || m_phase != Phase::Ready)
        return nullptr;
    const SectionEntry *entry = SectionRegistry::findByTitle(m_page->section());
    return entry ? m_sections->section(entry->id) : nullptr;
}

int SectionOverviewState::nextTappableRow(int from, int step) const
{
    // A zero step would never leave `from` and could loop for ever.
    if (step == 0)
        return -1;
    const QList<OverviewRow> &rows = m_rows.rows();
    // With rows 1 and 4 of five tappable, from 1 with step 1 gives 4, from 1 with step -1 gives
    // -1, and from -1 with step 1 starts at the top and gives 1. The row `from` itself is never
    // returned, and widening to qsizetype before adding keeps the sum within range.
    for (qsizetype i = qsizetype(from) + step; i >= 0 && i < rows.size(); i += step) {
        if (rows[i].onTap)
            return int(i);
    }
    return -1;
}

void SectionOverviewState::retry()
{
    if (m_page)
        m_page->reload();
}
