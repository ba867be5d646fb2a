#pragma once

// The frame of the section "Кассы и платежи": payments and cashboxes.

#include "features/workspace/section_overview.h"

#include <QString>

namespace payments {

inline const QString sectionTitle = QStringLiteral("Кассы и платежи");

// The heading and the empty card; its metrics, rows and actions come with the section's own work.
SectionView paymentsSection();

} // namespace payments
