#pragma once

// Computes the section the page shows, from the page's workspace and side lists and the registry.

#include "section.h"
#include "section_view.h"

#include <QString>

class WorkspaceSession;

// What the frame shows: a spinner before the first workspace, the error view when the first load
// failed, otherwise the section.
struct SectionContent {
    enum class Phase { Loading, Failed, Ready };
    Phase phase = Phase::Loading;
    QString errorMessage;
    SectionView view;
};

inline const QString sectionLoadFailedText = QStringLiteral("Не удалось загрузить раздел");

// The frame's own page for a title no section has.
SectionView fallbackSection();

// The spinner while the first workspace loads; the error view when there is none; otherwise the
// registered section titled exactly `title`, drawn by `section` (that section's instance for the
// page, whose handlers its rows and actions run), or the fallback for any other title. Without an
// instance the section is drawn with nothing to press or tap.
SectionContent buildSection(const WorkspaceSession &page, const QString &title, Section *section = nullptr,
                            bool isDark = false);
