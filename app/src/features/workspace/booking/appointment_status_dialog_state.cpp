/*
 * Translates between the position picked in a drop-down and the status key held as a form field.
 * The inputs fill the field, a pick replaces it, and the answer is whatever key it holds at the
 * end. Positions are valid only because labels and keys are listed in the same order.
 */
#include "appointment_status_dialog_state.h"

#include "booking_section.h"

AppointmentStatusDialogState::AppointmentStatusDialogState(QObject *parent)
    : FormState(parent)
{
    // A form reset can change the status without setStatusIndex(), so it must also refresh the
    // index and text bindings.
    connect(this, &FormState::valuesReset, this, &AppointmentStatusDialogState::statusChanged);
}

json::Object AppointmentStatusDialogState::makeInputs(const QString &status)
{
    return json::Object{{statusKey, status}};
}

void AppointmentStatusDialogState::readInputs(const json::Object &inputs)
{
    defineField(statusKey, inputs.get(statusKey).toString());
}

QStringList AppointmentStatusDialogState::statusLabels()
{
    QStringList labels;
    for (const QString &status : booking::appointmentStatuses())
        labels << booking::appointmentStatusLabel(status);
    return labels;
}

int AppointmentStatusDialogState::statusIndex() const
{
    return int(booking::appointmentStatuses().indexOf(text(statusKey)));
}

void AppointmentStatusDialogState::setStatusIndex(int index)
{
    // Picking the current entry again stops here, so it emits no change signal.
    if (index < 0 || index >= booking::appointmentStatuses().size() || index == statusIndex())
        return;
    resetValue(statusKey, booking::appointmentStatuses().at(index));
    emit statusChanged();
}

QString AppointmentStatusDialogState::statusText() const
{
    const int index = statusIndex();
    // The check keeps at() from being called with -1 when the key is not in the table.
    return index >= 0 ? statusLabels().at(index) : text(statusKey);
}

std::optional<json::Value> AppointmentStatusDialogState::buildAnswer() const
{
    return json::Value(text(statusKey));
}
