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

void OrderEditorDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
    // The record comes from a workspace that was read already; one that does not read leaves an
    // editor that can change nothing.
    m_readOnly = true;
    m_order = Order();
    try {
        m_order = Order::fromJson(object.get(u"order").toObject());
        m_readOnly = object.get(u"readOnly").toBool(true);
    } catch (const std::exception &) {
    }
    m_status = m_order.status().toString();
    emit inputsChanged();
    emit statusChanged();
}

QString OrderEditorDialogState::title() const
{
    return QStringLiteral("Заказ №") + QString::number(m_order.number());
}

QString OrderEditorDialogState::amount() const
{
    return kopecksToDecimalText(m_order.agreedAmountKopecks());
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
    for (std::size_t i = 0; i < orderStatuses.size(); ++i) {
        if (orderStatuses[i].code == m_status)
            return int(i);
    }
    return -1;
}

void OrderEditorDialogState::chooseStatus(int index)
{
    if (index < 0 || index >= int(orderStatuses.size()) || statusIndex() == index)
        return;
    m_status = orderStatuses[std::size_t(index)].code.toString();
    emit statusChanged();
}

std::optional<json::Object> OrderEditorDialogState::buildRecord(const QString &clientName,
                                                                const QString &phone, const QString &device,
                                                                const QString &malfunction,
                                                                const QString &serialNumber,
                                                                const QString &amount) const
{
    if (m_readOnly)
        return std::nullopt;
    const std::optional<qint64> kopecks = dialogAmountKopecks(amount.trimmed());
    if (!kopecks)
        return std::nullopt;
    return editedOrderRecord(m_order.raw(), OrderEdit{m_status, clientName, phone, device, malfunction,
                                                      serialNumber, *kopecks, currentInstant()});
}

QVariant OrderEditorDialogState::record(const QString &clientName, const QString &phone,
                                        const QString &device, const QString &malfunction,
                                        const QString &serialNumber, const QString &amount) const
{
    const std::optional<json::Object> built =
        buildRecord(clientName, phone, device, malfunction, serialNumber, amount);
    return built ? DialogHost::wrap(*built) : QVariant();
}
