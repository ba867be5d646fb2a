/*
 * Turns the values a new order starts from into a form, and the filled form into an order record.
 * The inputs travel as a JSON object: makeInputs packs them and readInputs unpacks them under the
 * same three keys, so a key renamed in one must be renamed in the other. buildAnswer joins the
 * typed texts with the number and names kept from the inputs, so it depends on readInputs having
 * run first.
 */
#include "new_order_dialog_state.h"

#include "domain/identifiers.h"
#include "domain/order_record.h"
#include "features/workspace/dialog_field_rules.h"

json::Object NewOrderDialogState::makeInputs(qint64 number, const QString &userName,
                                             const QString &organizationName)
{
    return json::Object{
        {u"number", number}, {u"userName", userName}, {u"organizationName", organizationName}};
}

void NewOrderDialogState::readInputs(const json::Object &inputs)
{
    m_number = inputs.get(u"number").toInt();
    m_userName = inputs.get(u"userName").toString();
    m_organizationName = inputs.get(u"organizationName").toString();
    defineField(QStringLiteral("clientName"), QString(), requiredTextRule(2));
    defineField(QStringLiteral("phone"), QString(), requiredTextRule(6));
    defineField(QStringLiteral("device"), QString(), requiredTextRule(2));
    defineField(QStringLiteral("malfunction"), QString(), requiredTextRule(2));
    defineField(QStringLiteral("serialNumber"), QString());
    defineField(QStringLiteral("amount"), QString(), amountRule(true));
}

QString NewOrderDialogState::title() const
{
    return QStringLiteral("Новый заказ №") + QString::number(m_number);
}

std::optional<json::Value> NewOrderDialogState::buildAnswer() const
{
    const QString amountText = text(QStringLiteral("amount")).trimmed();
    qint64 kopecks = 0;
    // An empty amount skips the parser and stays 0 kopecks; text that does not parse gives no
    // answer at all, rather than an order with a zero sum.
    if (!amountText.isEmpty()) {
        const std::optional<qint64> typed = dialogAmountKopecks(amountText);
        if (!typed)
            return std::nullopt;
        kopecks = *typed;
    }
    // One reading of the clock feeds both the record's moment and its id suffix, so the two cannot
    // disagree.
    const Instant now = currentInstant();
    NewOrderRecord input;
    input.moment = now;
    input.idSuffix = idStamp(now);
    input.number = m_number;
    input.clientName = text(QStringLiteral("clientName"));
    input.clientPhone = text(QStringLiteral("phone"));
    input.device = text(QStringLiteral("device"));
    input.malfunction = text(QStringLiteral("malfunction"));
    input.serialNumber = text(QStringLiteral("serialNumber"));
    input.agreedAmountKopecks = kopecks;
    input.manager = m_userName;
    input.location = m_organizationName;
    input.source = newOrderSource.toString();
    return json::Value(buildOrderRecord(input));
}
