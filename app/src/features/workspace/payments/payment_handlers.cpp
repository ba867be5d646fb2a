#include "payment_handlers.h"

#include "core/tasks/detached.h"
#include "features/workspace/workspace_session.h"
#include "payment_editor_dialog_state.h"
#include "payments_section.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <memory>
#include <optional>

namespace {

// The dialog lists every order to link a payment to, and a workspace may hold 100,000 of them:
// its inputs are made on the thread pool from values that are immutable and shared safely.
QFuture<json::Object> paymentInputsInBackground(json::Array cashboxes, QList<Order> orders, QString userName)
{
    return QtConcurrent::run(
        [cashboxes = std::move(cashboxes), orders = std::move(orders), userName = std::move(userName)] {
            return PaymentEditorDialogState::makeInputs(cashboxes, orders, userName);
        });
}

// The texts are built outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString cashboxGoneText(const json::Object &payment)
{
    return QStringLiteral("Кассы «") + payment.get(u"cashbox").toString() +
           QStringLiteral("» больше нет: её удалил или переименовал другой сотрудник. Платёж не сохранён.");
}

// The payment on the workspace as it is when the save goes out: its balances and paid amounts
// are moved from what they are then, and checked again.
change::Applied paymentApplied(const Workspace &current, const json::Object &payment)
{
    const json::Object &snapshot = current.snapshot();
    change::Applied applied;
    applied.notice = payments::paymentSavedNotice;
    if (payments::holdsPayment(snapshot, payment)) {
        // An earlier try reached the server although its answer never came back: the money has
        // moved already and must not move twice.
        applied.snapshot = snapshot;
        return applied;
    }
    // The dialog offered the cashboxes as they were when it opened.
    if (!payments::holdsCashboxOf(snapshot, payment))
        return change::Applied::refused(cashboxGoneText(payment));
    applied.snapshot = payments::withPayment(snapshot, payment, &applied.written);
    if (!applied.snapshot)
        return change::Applied::refused(payments::outOfRangeNotice);
    return applied;
}

// The new cashbox first; an earlier try that reached the server keeps its place.
change::Applied cashboxApplied(const Workspace &current, const json::Object &cashbox)
{
    return change::newRecordApplied(current.snapshot(), payments::cashboxesKey, cashbox,
                                    payments::cashboxCreatedNotice);
}

} // namespace

QCoro::Task<> PaymentHandlers::addPayment()
{
    QPointer<WorkspaceSession> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    const json::Array cashboxes = payments::offeredCashboxes(base->snapshot());
    if (cashboxes.isEmpty()) {
        page->showActionMessage(payments::noCashboxNotice);
        co_return;
    }

    QFuture<json::Object> making = paymentInputsInBackground(cashboxes, base->orders(), page->userName());
    const json::Object inputs = co_await making;
    if (!page)
        co_return;
    // Every try of this dialog is the same payment: the first try's id (kept by editAndSave) and
    // moment, so that a try that reached the server unheard is found again and not paid twice.
    auto firstMoment = std::make_shared<std::optional<json::Value>>();
    ChangeOf changeOf = [firstMoment](const json::Value &answer,
                                      QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        json::Object payment = answer.toObject();
        if (!firstMoment->has_value())
            *firstMoment = payment.get(u"occurredAt");
        else
            payment = payment.inserted(u"occurredAt", **firstMoment);
        change::WorkspaceChange made;
        made.apply = [payment](const Workspace &current) {
            return paymentApplied(current, payment);
        };
        return made;
    };
    co_await editAndSave(page, DialogKind::PaymentEditor, inputs, std::move(changeOf));
}

QCoro::Task<> PaymentHandlers::addCashbox()
{
    QPointer<WorkspaceSession> page = m_page;
    if (!editableWorkspace(page))
        co_return;
    ChangeOf changeOf = [](const json::Value &answer, QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        change::WorkspaceChange made;
        made.apply = [cashbox = answer.toObject()](const Workspace &current) {
            return cashboxApplied(current, cashbox);
        };
        return made;
    };
    co_await editAndSave(page, DialogKind::Cashbox, json::Object(), std::move(changeOf));
}

void PaymentHandlers::startAddPayment()
{
    runDetached(addPayment(), "addPayment");
}

void PaymentHandlers::startAddCashbox()
{
    runDetached(addCashbox(), "addCashbox");
}
