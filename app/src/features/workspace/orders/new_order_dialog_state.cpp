#include "new_order_dialog_state.h"

#include "domain/identifiers.h"
#include "domain/order_record.h"
#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"

json::Object NewOrderDialogState::makeInputs(qint64 number, const QString &userName,
                                             const QString &organizationName)
{
    return json::Object{
        {u"number", number}, {u"userName", userName}, {u"organizationName", organizationName}};
}

void NewOrderDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
    m_number = object.get(u"number").toInt();
    m_userName = object.get(u"userName").toString();
    m_organizationName = object.get(u"organizationName").toString();
    emit inputsChanged();
}

QString NewOrderDialogState::title() const
{
    return QStringLiteral("Новый заказ №") + QString::number(m_number);
}

std::optional<json::Object> NewOrderDialogState::buildRecord(const QString &clientName, const QString &phone,
                                                             const QString &device,
                                                             const QString &malfunction,
                                                             const QString &serialNumber,
                                                             const QString &amount) const
{
    qint64 kopecks = 0;
    if (!amount.trimmed().isEmpty()) {
        const std::optional<qint64> typed = dialogAmountKopecks(amount.trimmed());
        if (!typed)
            return std::nullopt;
        kopecks = *typed;
    }
    const Instant now = currentInstant();
    NewOrderRecord input;
    input.moment = now;
    input.idSuffix = idStamp(now);
    input.number = m_number;
    input.clientName = clientName;
    input.clientPhone = phone;
    input.device = device;
    input.malfunction = malfunction;
    input.serialNumber = serialNumber;
    input.agreedAmountKopecks = kopecks;
    input.manager = m_userName;
    input.location = m_organizationName;
    input.source = newOrderSource.toString();
    return buildOrderRecord(input);
}

QVariant NewOrderDialogState::record(const QString &clientName, const QString &phone, const QString &device,
                                     const QString &malfunction, const QString &serialNumber,
                                     const QString &amount) const
{
    const std::optional<json::Object> built =
        buildRecord(clientName, phone, device, malfunction, serialNumber, amount);
    return built ? DialogHost::wrap(*built) : QVariant();
}
