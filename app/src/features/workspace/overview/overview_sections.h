#pragma once

// The sections "Клиенты", "Отчёты", "Настройки" and the one shown for any other title.

#include "domain/workspace.h"
#include "features/workspace/section_view.h"

#include <QString>

#include <functional>

namespace overview {

inline const QString clientsTitle = QStringLiteral("Клиенты");
inline const QString reportsTitle = QStringLiteral("Отчёты");
inline const QString settingsTitle = QStringLiteral("Настройки");

// One client per phone exactly as stored (no trimming or normalising), in the order the
// workspace holds its orders (newest first), so the newest order names the client.
SectionView clientsSection(const Workspace &workspace);

// The order counts: all, active, the money received, and a row per known status, always all
// eight; a status outside the table counts only in "Все заказы".
SectionView reportsSection(const Workspace &workspace);

// The data version, the theme, and the organization profile with its fallbacks; the action edits
// the profile (disabled when `editProfile` is empty).
SectionView settingsSection(const Workspace &workspace, bool isDark, std::function<void()> editProfile);

} // namespace overview
