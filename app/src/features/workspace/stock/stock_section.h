#pragma once

// The frame of the section "Склад": the parts catalogue and stock movements.

#include "features/workspace/section_overview.h"

#include <QString>

namespace stock {

inline const QString sectionTitle = QStringLiteral("Склад");

// The heading and the empty card; its metrics, rows and actions come with the section's own work.
SectionView stockSection();

} // namespace stock
