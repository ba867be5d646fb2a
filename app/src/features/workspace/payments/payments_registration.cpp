// The section "Кассы и платежи" in the registry.

#include "features/workspace/section.h"
#include "payment_handlers.h"
#include "payments_section.h"

namespace {

class PaymentsSection final : public SectionWith<PaymentHandlers> {
public:
    using SectionWith::SectionWith;

protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        // on() returns an empty function when the section may not act. Otherwise the callback
        // checks a QPointer to the handlers object first, so a press that outlives the section
        // does nothing.
        return payments::paymentsSection(inputs.workspace, on(inputs, &PaymentHandlers::startAddPayment),
                                         on(inputs, &PaymentHandlers::startAddCashbox));
    }
};

// The constructor adds the entry while static objects are initialised; a section itself is made
// only when `make` is called.
const SectionRegistration registration({
    SectionId::Payments,
    payments::sectionTitle,
    QStringLiteral("paymentCard"),
    QStringLiteral("Кассы"),
    [](WorkspaceSession *page) { return std::make_unique<PaymentsSection>(page); },
    {{DialogKind::Cashbox, QStringLiteral("src/features/workspace/payments/CashboxDialog.qml")},
     {DialogKind::PaymentEditor, QStringLiteral("src/features/workspace/payments/PaymentEditorDialog.qml")}},
});

} // namespace
