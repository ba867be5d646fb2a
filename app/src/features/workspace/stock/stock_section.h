#pragma once

// The section "Склад": the parts catalogue, kept in the snapshot list "catalog", and the journal of
// stock movements, kept in "stockMovements" and written but not shown here.

#include "domain/workspace.h"
#include "features/workspace/section_view.h"
#include "json.h"

#include <QString>

#include <functional>
#include <optional>

namespace stock {

inline const QString sectionTitle = QStringLiteral("Склад");
inline const QString catalogKey = QStringLiteral("catalog");
inline const QString movementsKey = QStringLiteral("stockMovements");

// An object whose "quantity" and "reorderPoint" are both numbers and quantity ≤ reorderPoint (the
// reserve is not subtracted); false for anything else.
bool stockIsLow(const json::Value &entry);

// The item's name (else "Складская позиция") over its quantity and reserve as stored, or
// "Остаток не указан"; an entry that is not an object reads as an empty one.
OverviewRow stockRow(const json::Value &entry, std::function<void()> onTap);

// The metrics "Позиций" and "Заканчиваются", the action "Добавить позицию" and a row per entry,
// in list order. An entry that is an object opens `change` with itself; `add` and `change` empty
// leave the action disabled and the rows without a tap.
SectionView stockSection(const Workspace &workspace, std::function<void()> add,
                         std::function<void(json::Value)> change);

// Why a movement cannot be made on `entry`, as the notice says it; nothing when it can. It needs an
// object with an "id" (the movement finds its item by it) and counts that read as whole numbers.
std::optional<QString> movementRefusal(const json::Value &entry);

// `snapshot` with every catalog object whose "id" equals `id` replaced by `item`, each other entry
// left in its place, and `movement` in front of the journal.
json::Object withStockMovement(const json::Object &snapshot, const json::Value &id, const json::Object &item,
                               const json::Object &movement);

} // namespace stock
