// The section "Склад" in the registry.

#include "features/workspace/section.h"
#include "stock_handlers.h"
#include "stock_section.h"

namespace {

// Joins the stock view to its handlers. stockSection knows only two callbacks, one to add and one
// to change an item, and compose makes them from the StockHandlers methods, so the view code does
// not depend on the handler class.
class StockSection final : public SectionWith<StockHandlers> {
public:
    using SectionWith::SectionWith;

protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        return stock::stockSection(inputs.workspace, on(inputs, &StockHandlers::startAddStockItem),
                                   on(inputs, &StockHandlers::startChangeStockItem));
    }
};

// Registration happens in the constructor of this namespace-scope object, so no function has to be
// called for it.
const SectionRegistration registration({
    SectionId::Stock,
    stock::sectionTitle,
    QStringLiteral("storageBox"),
    QStringLiteral("Склад"),
    [](WorkspaceSession *page) { return std::make_unique<StockSection>(page); },
    {{DialogKind::StockItem, QStringLiteral("src/features/workspace/stock/StockItemDialog.qml")},
     {DialogKind::StockMovement, QStringLiteral("src/features/workspace/stock/StockMovementDialog.qml")}},
});

} // namespace
