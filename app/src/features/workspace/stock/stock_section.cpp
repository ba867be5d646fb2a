#include "stock_section.h"

namespace stock {

SectionView stockSection()
{
    SectionView view;
    view.icon = QStringLiteral("storageBox");
    view.subtitle = QStringLiteral("Каталог запчастей и материалов");
    view.emptyText = QStringLiteral("Складской каталог пуст");
    return view;
}

} // namespace stock
