#include "payments_section.h"

namespace payments {

SectionView paymentsSection()
{
    SectionView view;
    view.icon = QStringLiteral("paymentCard");
    view.subtitle = QStringLiteral("Платежи и движение денег");
    view.emptyText = QStringLiteral("Платежей пока нет");
    return view;
}

} // namespace payments
