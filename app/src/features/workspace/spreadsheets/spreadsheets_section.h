#pragma once

// The frame of the section "Таблицы": the organization's spreadsheets.

#include "features/workspace/section_overview.h"

#include <QString>

namespace spreadsheets {

inline const QString sectionTitle = QStringLiteral("Таблицы");

// The heading and the empty card; its metrics, rows and actions come with the section's own work.
SectionView spreadsheetsSection();

} // namespace spreadsheets
