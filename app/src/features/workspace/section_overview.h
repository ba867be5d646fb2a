#pragma once

// The frame every section other than "Заказы" is drawn with: a heading, a row of action buttons,
// a row of metric tiles and a card of rows. Sections build a SectionView; the views bind to
// SectionOverviewState, which rebuilds it whenever anything it is computed from changes.

#include "features/workspace/section_builder.h"
#include "features/workspace/section_view.h"
#include "features/workspace/workspace_sections.h"
#include "features/workspace/workspace_session.h"
#include "json.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

// The lists of the frame change row by row, so that a rebuild keeps the scroll position and the
// focused row.
class OverviewListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A base of the frame's lists")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

signals:
    void countChanged();

protected:
    // Moves `stored` to `next`: the rows both have are reported changed where `same` says they
    // differ, the rest are inserted or removed at the end. Handlers always come from `next`.
    template<class Item, class Same>
    void replaceRows(QList<Item> &stored, QList<Item> next, Same same)
    {
        const qsizetype common = std::min(stored.size(), next.size());
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < common; ++i) {
            if (!same(stored[i], next[i])) {
                if (first < 0)
                    first = i;
                last = i;
            }
            stored[i] = std::move(next[i]);
        }
        if (first >= 0)
            emit dataChanged(index(int(first)), index(int(last)));
        if (next.size() > stored.size()) {
            beginInsertRows({}, int(stored.size()), int(next.size()) - 1);
            for (qsizetype i = stored.size(); i < next.size(); ++i)
                stored.append(std::move(next[i]));
            endInsertRows();
            emit countChanged();
        } else if (next.size() < stored.size()) {
            beginRemoveRows({}, int(next.size()), int(stored.size()) - 1);
            stored.resize(next.size());
            endRemoveRows();
            emit countChanged();
        }
    }
};

// The rows of the section card.
class OverviewRowsModel : public OverviewListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SectionOverviewState")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // text
        SubtitleRole,                 // text
        IconRole,                     // icon subject of CrmIcons
        TappableRole,                 // bool: the row has a handler and shows a chevron
        IdRole,                       // text: what a tap on the row names
    };
    Q_ENUM(Role)

    using OverviewListModel::OverviewListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<OverviewRow> rows);
    const QList<OverviewRow> &rows() const { return m_rows; }

private:
    QList<OverviewRow> m_rows;
};

// The metric tiles.
class OverviewMetricsModel : public OverviewListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SectionOverviewState")

public:
    enum Role {
        LabelRole = Qt::UserRole + 1, // text as given
        CaptionRole,                  // the label in upper case, as the tile shows it
        ValueRole,                    // text
    };
    Q_ENUM(Role)

    using OverviewListModel::OverviewListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setMetrics(QList<OverviewMetric> metrics);

private:
    QList<OverviewMetric> m_metrics;
};

// The action buttons.
class OverviewActionsModel : public OverviewListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SectionOverviewState")

public:
    enum Role {
        LabelRole = Qt::UserRole + 1, // text
        IconRole,                     // icon subject of CrmIcons
        EnabledRole,                  // bool: the action has a handler
        IdRole,                       // text: what a press names
    };
    Q_ENUM(Role)

    using OverviewListModel::OverviewListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setActions(QList<OverviewAction> actions);
    const QList<OverviewAction> &actions() const { return m_actions; }

private:
    QList<OverviewAction> m_actions;
};

// The section the page shows, for the view SectionOverview, drawn by the page's instance of it in
// `sections`. Recomputed from the page on every change of the workspace, the side lists, the
// section, the loading, error and saving flags, and of isDark.
class SectionOverviewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WorkspaceSession *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(WorkspaceSections *sections READ sections WRITE setSections NOTIFY sectionsChanged)
    Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY isDarkChanged)

    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY contentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged)
    Q_PROPERTY(OverviewRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(OverviewMetricsModel *metrics READ metrics CONSTANT)
    Q_PROPERTY(OverviewActionsModel *actions READ actions CONSTANT)

public:
    enum class Phase { Loading, Failed, Ready };
    Q_ENUM(Phase)

    explicit SectionOverviewState(QObject *parent = nullptr);

    WorkspaceSession *page() const { return m_page; }
    void setPage(WorkspaceSession *page);
    WorkspaceSections *sections() const { return m_sections; }
    void setSections(WorkspaceSections *sections);
    bool isDark() const { return m_isDark; }
    void setIsDark(bool dark);

    Phase phase() const { return m_phase; }
    QString errorMessage() const { return m_errorMessage; }
    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString emptyText() const { return m_emptyText; }
    OverviewRowsModel *rows() { return &m_rows; }
    OverviewMetricsModel *metrics() { return &m_metrics; }
    OverviewActionsModel *actions() { return &m_actions; }

    // Runs the handler of the row with this id; nothing for a row that is not tappable or gone.
    Q_INVOKABLE void activateRow(const QString &id);
    // Runs the handler of the action with this id; nothing for a disabled one.
    Q_INVOKABLE void triggerAction(const QString &id);
    // The nearest tappable row after `from` (step 1) or before it (step -1); -1 when none.
    Q_INVOKABLE int nextTappableRow(int from, int step) const;
    // The error view's retry.
    Q_INVOKABLE void retry();

signals:
    void pageChanged();
    void sectionsChanged();
    void isDarkChanged();
    void contentChanged();

private:
    // What a rebuild is computed from, told apart by identity: the page also signals changes no
    // section shows (the saving flag), and building the clients of 100,000 orders is not free.
    // The snapshot is a share, not a copy; the page signals a new workspace before it lets the
    // old one go on the pool, so this share is never the last one of a replaced workspace.
    struct Inputs {
        QString section;
        bool loading = false;
        std::optional<QString> error;
        std::optional<json::Object> snapshot;
        qint64 version = 0;
        bool readOnly = false;
        QList<json::Object> appointments;
        json::Object team;
        bool isDark = false;
        std::array<const QObject *, 2> owners{};

        bool same(const Inputs &other) const;
    };
    Inputs inputs() const;
    void rebuild();
    // The section the rows and actions shown were built by; null while none is shown.
    Section *shownSection() const;

    QPointer<WorkspaceSession> m_page;
    QPointer<WorkspaceSections> m_sections;
    bool m_isDark = false;

    Phase m_phase = Phase::Loading;
    QString m_errorMessage;
    QString m_icon;
    QString m_title;
    QString m_subtitle;
    QString m_emptyText;
    OverviewRowsModel m_rows;
    OverviewMetricsModel m_metrics;
    OverviewActionsModel m_actions;
    std::optional<Inputs> m_built;
};
