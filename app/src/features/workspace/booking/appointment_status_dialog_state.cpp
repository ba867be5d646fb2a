#include "appointment_status_dialog_state.h"

#include "booking_section.h"
#include "features/workspace/dialog_host.h"

json::Object AppointmentStatusDialogState::makeInputs(const QString &status)
{
    return json::Object{{u"status", status}};
}

void AppointmentStatusDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    m_current = DialogHost::unwrap(inputs).value_or(json::Value()).toObject().get(u"status").toString();
    m_index = int(booking::appointmentStatuses().indexOf(m_current));
    emit inputsChanged();
    emit statusChanged();
}

QStringList AppointmentStatusDialogState::statusLabels()
{
    QStringList labels;
    for (const QString &status : booking::appointmentStatuses())
        labels << booking::appointmentStatusLabel(status);
    return labels;
}

void AppointmentStatusDialogState::setStatusIndex(int index)
{
    if (index < 0 || index >= booking::appointmentStatuses().size() || index == m_index)
        return;
    m_index = index;
    emit statusChanged();
}

QString AppointmentStatusDialogState::statusText() const
{
    return m_index >= 0 ? statusLabels().at(m_index) : m_current;
}

QString AppointmentStatusDialogState::chosenStatus() const
{
    return m_index >= 0 ? booking::appointmentStatuses().at(m_index) : m_current;
}

QVariant AppointmentStatusDialogState::result() const
{
    return DialogHost::wrap(json::Value(chosenStatus()));
}
