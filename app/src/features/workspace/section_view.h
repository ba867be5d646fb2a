#pragma once

// The plain records a section is drawn from: a heading, a row of action buttons, a row of metric
// tiles and a card of rows. Nothing here knows any section.

#include <QList>
#include <QString>

#include <functional>

struct OverviewMetric {
    QString label;
    // Already formatted.
    QString value;

    bool operator==(const OverviewMetric &) const = default;
};

struct OverviewRow {
    QString title;
    QString subtitle;
    // An icon subject of CrmIcons.
    QString icon;
    // Empty: the row is not tappable and shows no chevron.
    std::function<void()> onTap;
    // What a tap names: the record's "id" when it has one. The frame gives a row without one a key
    // of its own, unique in the view.
    QString id;
};

struct OverviewAction {
    QString label;
    QString icon;
    // Empty: the button is shown disabled.
    std::function<void()> onPressed;
    // What a press names; the frame makes one from the label when the builder gives none.
    QString id;
};

struct SectionView {
    QString icon;
    // The section title exactly as selected.
    QString title;
    QString subtitle;
    QList<OverviewMetric> metrics;
    QList<OverviewRow> rows;
    // Shown in the card when there are no rows.
    QString emptyText;
    QList<OverviewAction> actions;
};
