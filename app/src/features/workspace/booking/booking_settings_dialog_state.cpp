#include "booking_settings_dialog_state.h"

#include "booking_settings.h"
#include "domain/date_time.h"
#include "features/workspace/dialog_host.h"

#include <algorithm>

namespace {

QList<json::Object> objectsOf(const json::Value &list)
{
    QList<json::Object> objects;
    for (const json::Value &entry : list.toArray()) {
        if (entry.isObject())
            objects.append(entry.toObject());
    }
    return objects;
}

} // namespace

BookingSettingsDialogState::BookingSettingsDialogState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return microsecondsSinceEpoch(currentInstant()); })
{
    open({});
}

json::Object BookingSettingsDialogState::makeInputs(const json::Object &settings)
{
    return json::Object{{u"bookingSettings", settings}};
}

void BookingSettingsDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    open(DialogHost::unwrap(inputs).value_or(json::Value()).toObject().get(u"bookingSettings").toObject());
    emit inputsChanged();
}

void BookingSettingsDialogState::open(const json::Object &settings)
{
    m_settings = settings;
    setEnabled(settings.get(u"enabled") != json::Value(false));
    m_title.setText(booking::storedText(settings.get(u"title")));
    m_description.setText(booking::storedText(settings.get(u"description")));
    m_address.setText(booking::storedText(settings.get(u"address")));
    m_phone.setText(booking::storedText(settings.get(u"phone")));
    m_horizon.setText(QString::number(booking::horizonOf(settings.get(u"horizonDays"))));
    const int interval = booking::intervalOf(settings.get(u"slotIntervalMinutes"));
    setIntervalIndex(int(std::find(booking::slotIntervals.begin(), booking::slotIntervals.end(), interval) -
                         booking::slotIntervals.begin()));
    m_services.reset(objectsOf(settings.get(u"services")));
    m_schedule.reset(objectsOf(settings.get(u"schedule")));
    m_titleError.clear();
    m_horizonError.clear();
    m_firstInvalid.clear();
    emit checked();
}

void BookingSettingsDialogState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

QStringList BookingSettingsDialogState::intervalLabels()
{
    QStringList labels;
    for (const int minutes : booking::slotIntervals)
        labels << booking::intervalLabel(minutes);
    return labels;
}

void BookingSettingsDialogState::setIntervalIndex(int index)
{
    if (index < 0 || index >= int(booking::slotIntervals.size()) || index == m_intervalIndex)
        return;
    m_intervalIndex = index;
    emit intervalChanged();
}

int BookingSettingsDialogState::interval() const
{
    return booking::slotIntervals[std::size_t(m_intervalIndex)];
}

QString BookingSettingsDialogState::noServicesText()
{
    return booking::noServicesText;
}

int BookingSettingsDialogState::titleMinimumLength()
{
    return booking::titleMinimumLength;
}

QString BookingSettingsDialogState::addService()
{
    const QString id = booking::newServiceId(m_clock(), m_services.stored());
    m_services.append(booking::newService(id));
    return id;
}

bool BookingSettingsDialogState::check()
{
    m_titleError = booking::titleError(m_title.text());
    m_horizonError = booking::horizonError(m_horizon.text());
    // The services and the hours check all their rows, so every failing field shows its message.
    const QString firstService = m_services.check();
    const QString firstDay = m_schedule.check();
    if (!m_titleError.isEmpty())
        m_firstInvalid = QStringLiteral("titleField");
    else if (!m_horizonError.isEmpty())
        m_firstInvalid = QStringLiteral("horizonField");
    else if (m_services.rowCount() == 0)
        m_firstInvalid = QStringLiteral("noServices");
    else if (!firstService.isEmpty())
        m_firstInvalid = firstService;
    else
        m_firstInvalid = firstDay;
    emit checked();
    return m_firstInvalid.isEmpty();
}

std::optional<json::Object> BookingSettingsDialogState::saveSettings()
{
    if (!check())
        return std::nullopt;
    // A present key keeps its place, a missing one goes last, in this order.
    return m_settings.inserted(u"enabled", m_enabled)
        .inserted(u"title", m_title.text().trimmed())
        .inserted(u"description", m_description.text().trimmed())
        .inserted(u"address", m_address.text().trimmed())
        .inserted(u"phone", m_phone.text().trimmed())
        .inserted(u"slotIntervalMinutes", interval())
        .inserted(u"horizonDays", booking::wholeNumber(m_horizon.text()).value_or(booking::defaultHorizon))
        .inserted(u"services", m_services.entries())
        .inserted(u"schedule", m_schedule.entries());
}

QVariant BookingSettingsDialogState::save()
{
    const std::optional<json::Object> settings = saveSettings();
    return settings ? DialogHost::wrap(*settings) : QVariant();
}
