// The section "Заказы" in the registry: the dashboard is the page's own screen, so the entry names
// it and its dialogs but makes no section view.

#include "features/workspace/section.h"
#include "features/workspace/workspace_session.h"

namespace {

const SectionRegistration registration({
    SectionId::Orders,
    WorkspaceSession::ordersSection,
    QStringLiteral("clipboard"),
    QStringLiteral("Заказы"),
    {},
    {{DialogKind::NewOrder, QStringLiteral("src/features/workspace/orders/NewOrderDialog.qml")},
     {DialogKind::OrderEditor, QStringLiteral("src/features/workspace/orders/OrderEditorDialog.qml")},
     {DialogKind::CsvImport, QStringLiteral("src/features/workspace/orders/CsvImportDialog.qml")}},
});

} // namespace
