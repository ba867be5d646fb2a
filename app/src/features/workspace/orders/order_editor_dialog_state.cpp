/*
 * Opens a stored order as a form and answers with the same record carrying the edits. readInputs
 * rebuilds the order from its raw JSON and fills the fields; buildAnswer lays the form over that
 * raw JSON through editedOrderRecord, then puts back the stored value of each text whose field did
 * not change. Working on the raw record lets keys unknown to the form pass through. The status is
 * held as a code in a field of its own, while the drop-down works with positions in orderStatuses.
 */
#include "order_editor_dialog_state.h"

#include "domain/date_time.h"
#include "domain/money.h"
#include "domain/order_status.h"
#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"

json::Object editedOrderRecord(const json::Object &raw, const OrderEdit &edit)
{
    const json::Object original = raw.get(u"client").toObject();
    json::ObjectBuilder client(original);
    client.insert(u"name", edit.clientName.trimmed());
    client.insert(u"phone", edit.phone.trimmed());
    if (!original.contains(u"email"))
        client.insert(u"email", u"");
    json::ObjectBuilder record(raw);
    record.insert(u"status", edit.status);
    record.insert(u"updatedAt", formatIsoTimestamp(edit.updatedAt));
    record.insert(u"client", client.build());
    record.insert(u"device", edit.device.trimmed());
    record.insert(u"malfunction", edit.malfunction.trimmed());
    record.insert(u"serialNumber", edit.serialNumber.trimmed());
    record.insert(u"agreedAmountKopecks", edit.agreedAmountKopecks);
    return record.build();
}

json::Object OrderEditorDialogState::makeInputs(const Order &order, bool readOnly)
{
    return json::Object{{u"order", order.raw()}, {u"readOnly", readOnly}};
}

namespace {

// The stored text under `key` of `object`; what the editor shows and, untouched, writes back.
QString storedText(const json::Object &object, QStringView key)
{
    // A value of another type, such as a number under "phone", shows as empty text instead of
    // being converted. buildAnswer restores untouched fields by key and not from this text, so
    // such a value is not lost.
    return object.get(key).isString() ? object.get(key).toString() : QString();
}

} // namespace

void OrderEditorDialogState::readInputs(const json::Object &inputs)
{
    // The record comes from a workspace that was read already; one that does not read leaves an
    // editor that can change nothing.
    m_readOnly = true;
    m_order = Order();
    try {
        m_order = Order::fromJson(inputs.get(u"order").toObject());
        // Runs only after fromJson has succeeded, so a throw leaves read-only set from above. The
        // fallback is true as well: a flag that is not a boolean does not unlock the editor.
        m_readOnly = inputs.get(u"readOnly").toBool(true);
    } catch (const std::exception &) {
    }
    const json::Object raw = m_order.raw();
    const json::Object client = raw.get(u"client").toObject();
    defineField(statusKey, m_order.status().toString());
    defineField(QStringLiteral("clientName"), storedText(client, u"name"), requiredTextRule(2));
    defineField(QStringLiteral("phone"), storedText(client, u"phone"), requiredTextRule(6));
    defineField(QStringLiteral("device"), storedText(raw, u"device"), requiredTextRule(2));
    defineField(QStringLiteral("malfunction"), storedText(raw, u"malfunction"), requiredTextRule(2));
    defineField(QStringLiteral("serialNumber"), storedText(raw, u"serialNumber"));
    defineField(QStringLiteral("amount"), kopecksToDecimalText(m_order.agreedAmountKopecks()), amountRule());
    // statusIndex is bound to this signal and not to inputsChanged, so the drop-down learns of a
    // newly read order only from here.
    emit statusChanged();
}

QString OrderEditorDialogState::title() const
{
    return QStringLiteral("Заказ №") + QString::number(m_order.number());
}

QStringList OrderEditorDialogState::statusLabels() const
{
    QStringList labels;
    for (const OrderStatus &status : orderStatuses)
        labels.append(status.label.toString());
    return labels;
}

int OrderEditorDialogState::statusIndex() const
{
    const QString current = status();
    for (std::size_t i = 0; i < orderStatuses.size(); ++i) {
        if (orderStatuses[i].code == current)
            return int(i);
    }
    return -1;
}

void OrderEditorDialogState::chooseStatus(int index)
{
    // Choosing the entry that is already current ends here too, without a signal. For a status
    // outside the table statusIndex() is -1, so every valid entry gets through.
    if (index < 0 || index >= int(orderStatuses.size()) || statusIndex() == index)
        return;
    resetValue(statusKey, orderStatuses[std::size_t(index)].code.toString());
    emit statusChanged();
}

std::optional<json::Value> OrderEditorDialogState::buildAnswer() const
{
    if (m_readOnly)
        return std::nullopt;
    // Unlike in the new-order dialog, an empty amount is not turned into 0 first: it goes to the
    // parser like any other text, and what does not parse gives no answer.
    const std::optional<qint64> kopecks = dialogAmountKopecks(text(QStringLiteral("amount")).trimmed());
    if (!kopecks)
        return std::nullopt;
    json::Object record = editedOrderRecord(
        m_order.raw(), OrderEdit{status(), text(QStringLiteral("clientName")), text(QStringLiteral("phone")),
                                 text(QStringLiteral("device")), text(QStringLiteral("malfunction")),
                                 text(QStringLiteral("serialNumber")), *kopecks, currentInstant()});
    // A text the user did not touch is written back as stored, untrimmed and unrewritten, and an
    // unchanged status keeps the record's own "updatedAt" meaning: only what was edited moves.
    const json::Object raw = m_order.raw();
    const json::Object client = raw.get(u"client").toObject();
    json::ObjectBuilder kept(record);
    json::ObjectBuilder keptClient(record.get(u"client").toObject());
    bool clientKept = false;
    // Puts the stored value back over the trimmed one: a device stored as " Phone " and left alone
    // lost its spaces in editedOrderRecord and regains them here. A key the record never had is
    // not restored, so it stays as the empty text the edit added.
    const auto keep = [&](const QString &field, const json::Object &from, QStringView key,
                          json::ObjectBuilder &into, bool *touched) {
        if (!changedField(field) && from.contains(key)) {
            into.insert(key, from.get(key));
            if (touched)
                *touched = true;
        }
    };
    keep(QStringLiteral("clientName"), client, u"name", keptClient, &clientKept);
    keep(QStringLiteral("phone"), client, u"phone", keptClient, &clientKept);
    keep(QStringLiteral("device"), raw, u"device", kept, nullptr);
    keep(QStringLiteral("malfunction"), raw, u"malfunction", kept, nullptr);
    keep(QStringLiteral("serialNumber"), raw, u"serialNumber", kept, nullptr);
    // The client is a nested object, so its restored texts reach the record only by replacing that
    // object whole; when neither was restored, the edited one already stands there.
    if (clientKept)
        kept.insert(u"client", keptClient.build());
    return json::Value(kept.build());
}
