#include "section_overview.h"

#include "features/workspace/orders_page_state.h"
#include "features/workspace/overview/overview_handlers.h"
#include "section_builder.h"

#include <utility>

namespace {

bool sameRow(const OverviewRow &a, const OverviewRow &b)
{
    return a.title == b.title && a.subtitle == b.subtitle && a.icon == b.icon &&
           bool(a.onTap) == bool(b.onTap);
}

bool sameAction(const OverviewAction &a, const OverviewAction &b)
{
    return a.label == b.label && a.icon == b.icon && bool(a.onPressed) == bool(b.onPressed);
}

} // namespace

int OverviewRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OverviewRowsModel::data(const QModelIndex &index, int role) const
{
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
    default:
        return {};
    }
}

QHash<int, QByteArray> OverviewRowsModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {IconRole, "icon"}, {TappableRole, "tappable"}};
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
    default:
        return {};
    }
}

QHash<int, QByteArray> OverviewActionsModel::roleNames() const
{
    return {{LabelRole, "label"}, {IconRole, "actionIcon"}, {EnabledRole, "actionEnabled"}};
}

void OverviewActionsModel::setActions(QList<OverviewAction> actions)
{
    replaceRows(m_actions, std::move(actions), sameAction);
}

SectionOverviewState::SectionOverviewState(QObject *parent)
    : QObject(parent)
{
    rebuild();
}

void SectionOverviewState::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    if (m_page)
        disconnect(m_page, nullptr, this, nullptr);
    m_page = page;
    if (page) {
        for (auto signal : {&OrdersPageState::workspaceChanged, &OrdersPageState::sideListsChanged,
                            &OrdersPageState::sectionChanged, &OrdersPageState::loadingChanged,
                            &OrdersPageState::errorChanged, &OrdersPageState::savingChanged})
            connect(page, signal, this, &SectionOverviewState::rebuild);
    }
    rebuild();
    emit pageChanged();
}

void SectionOverviewState::setOverviewHandlers(OverviewHandlers *handlers)
{
    if (m_overviewHandlers == handlers)
        return;
    m_overviewHandlers = handlers;
    rebuild();
    emit overviewHandlersChanged();
}

void SectionOverviewState::setSpreadsheetHandlers(SpreadsheetHandlers *handlers)
{
    if (m_spreadsheetHandlers == handlers)
        return;
    m_spreadsheetHandlers = handlers;
    rebuild();
    emit spreadsheetHandlersChanged();
}

void SectionOverviewState::setPaymentHandlers(PaymentHandlers *handlers)
{
    if (m_paymentHandlers == handlers)
        return;
    m_paymentHandlers = handlers;
    rebuild();
    emit paymentHandlersChanged();
}

void SectionOverviewState::setBookingHandlers(BookingHandlers *handlers)
{
    if (m_bookingHandlers == handlers)
        return;
    m_bookingHandlers = handlers;
    rebuild();
    emit bookingHandlersChanged();
}

void SectionOverviewState::setStockHandlers(StockHandlers *handlers)
{
    if (m_stockHandlers == handlers)
        return;
    m_stockHandlers = handlers;
    rebuild();
    emit stockHandlersChanged();
}

void SectionOverviewState::setTeamHandlers(TeamHandlers *handlers)
{
    if (m_teamHandlers == handlers)
        return;
    m_teamHandlers = handlers;
    rebuild();
    emit teamHandlersChanged();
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
    const bool sameSnapshot = snapshot.has_value() == other.snapshot.has_value() &&
                              (!snapshot || snapshot->isSharedWith(*other.snapshot));
    return section == other.section && loading == other.loading && error == other.error && sameSnapshot &&
           version == other.version && readOnly == other.readOnly &&
           appointments.isSharedWith(other.appointments) && team.isSharedWith(other.team) &&
           isDark == other.isDark && handlers == other.handlers;
}

SectionOverviewState::Inputs SectionOverviewState::inputs() const
{
    Inputs inputs;
    inputs.isDark = m_isDark;
    inputs.handlers = {m_overviewHandlers.data(),
                       m_spreadsheetHandlers.data(),
                       m_paymentHandlers.data(),
                       m_bookingHandlers.data(),
                       m_stockHandlers.data(),
                       m_teamHandlers.data(),
                       m_page.data()};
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
    m_built = std::move(current);

    SectionContent content;
    if (m_page) {
        SectionHandlers handlers;
        if (m_overviewHandlers) {
            handlers.editOrganizationProfile = [handlers = m_overviewHandlers] {
                if (handlers)
                    handlers->startEditOrganizationProfile();
            };
        }
        if (m_spreadsheetHandlers) {
            handlers.addSpreadsheet = [handlers = m_spreadsheetHandlers] {
                if (handlers)
                    handlers->startAddSpreadsheet();
            };
            handlers.editSpreadsheet = [handlers = m_spreadsheetHandlers](const json::Value &entry) {
                if (handlers)
                    handlers->startEditSpreadsheet(entry);
            };
        }
        if (m_paymentHandlers) {
            handlers.addPayment = [handlers = m_paymentHandlers] {
                if (handlers)
                    handlers->startAddPayment();
            };
            handlers.addCashbox = [handlers = m_paymentHandlers] {
                if (handlers)
                    handlers->startAddCashbox();
            };
        }
        if (m_bookingHandlers) {
            handlers.changeAppointment = [handlers = m_bookingHandlers](const json::Object &request) {
                if (handlers)
                    handlers->startChangeAppointment(request);
            };
            handlers.editBookingSettings = [handlers = m_bookingHandlers] {
                if (handlers)
                    handlers->startEditBookingSettings();
            };
            handlers.markAppointmentsRead = [handlers = m_bookingHandlers] {
                if (handlers)
                    handlers->startMarkAppointmentsRead();
            };
        }
        if (m_stockHandlers) {
            handlers.addStockItem = [handlers = m_stockHandlers] {
                if (handlers)
                    handlers->startAddStockItem();
            };
            handlers.changeStockItem = [handlers = m_stockHandlers](const json::Value &entry) {
                if (handlers)
                    handlers->startChangeStockItem(entry);
            };
        }
        if (m_teamHandlers) {
            handlers.inviteMember = [handlers = m_teamHandlers] {
                if (handlers)
                    handlers->startInviteMember();
            };
            handlers.addLocation = [handlers = m_teamHandlers] {
                if (handlers)
                    handlers->startAddLocation();
            };
            handlers.editTeamMember = [handlers = m_teamHandlers](const json::Value &member) {
                if (handlers)
                    handlers->startEditTeamMember(member);
            };
            handlers.editLocation = [handlers = m_teamHandlers](const json::Value &branch) {
                if (handlers)
                    handlers->startEditLocation(branch);
            };
        }
        content = buildSection(*m_page, m_isDark, handlers, m_page->section());
    }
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

void SectionOverviewState::activateRow(int row)
{
    if (row < 0 || row >= m_rows.rows().size())
        return;
    // A copy: the handler may rebuild the rows while it runs.
    const std::function<void()> onTap = m_rows.rows()[row].onTap;
    if (onTap)
        onTap();
}

void SectionOverviewState::triggerAction(int action)
{
    if (action < 0 || action >= m_actions.actions().size())
        return;
    const std::function<void()> onPressed = m_actions.actions()[action].onPressed;
    if (onPressed)
        onPressed();
}

int SectionOverviewState::nextTappableRow(int from, int step) const
{
    if (step == 0)
        return -1;
    const QList<OverviewRow> &rows = m_rows.rows();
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
