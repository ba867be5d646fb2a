/*
 * Holds the booking form's working values as FormState fields and turns them back into a settings
 * object. readInputs keeps the stored object, fills the two row models and defines the fields,
 * naming those of a row by the model's key plus a suffix. The models read their switches back
 * through those fields, so a setter writes the field first and then tells the view. Rules look up
 * rows and other fields at the moment they run. buildAnswer writes the field values over the
 * stored copies.
 */
#include "booking_settings_dialog_state.h"

#include "booking_settings.h"
#include "domain/date_time.h"
#include "domain/money.h"
#include "features/workspace/dialog_field_rules.h"

#include <algorithm>
#include <optional>

namespace {

// Entries that are not objects are dropped, so positions count only the kept ones: in [{…}, 5,
// {…}] the second object gets position 1. The models number their rows by this result.
QList<json::Object> objectsOf(const json::Value &list)
{
    QList<json::Object> objects;
    for (const json::Value &entry : list.toArray()) {
        if (entry.isObject())
            objects.append(entry.toObject());
    }
    return objects;
}

// The fields of each row, in the order the form shows them.
const QString activeSuffix = QStringLiteral("-active");
const QString nameSuffix = QStringLiteral("-name");
const QString durationSuffix = QStringLiteral("-duration");
const QString priceSuffix = QStringLiteral("-price");
// BookingScheduleModel::data spells "-enabled" out itself, as BookingServicesModel::data does
// "-active", so a change to either suffix has to be made in both places.
const QString dayEnabledSuffix = QStringLiteral("-enabled");
const QString startSuffix = QStringLiteral("-start");
const QString endSuffix = QStringLiteral("-end");

// Minutes since midnight of a time of the form ЧЧ:ММ, nothing for one past 23:59 or of another
// form. The hours are stored for the public booking form, which can offer only real times.
std::optional<int> minuteOfDay(const QString &text)
{
    // Once the form is right, digits stand at 0-1 and 3-4, so both toInt calls below read real
    // numbers.
    if (!booking::timeError(text).isEmpty())
        return std::nullopt;
    const int hours = text.left(2).toInt();
    const int minutes = text.mid(3, 2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // "09:30" gives 9 * 60 + 30 = 570. The largest result is 1439 for "23:59"; "24:00" was turned
    // away above, so no day can end at it.
    return hours * 60 + minutes;
}

// Tells the two failures apart: "9:00" gets the form message, "24:00" the range message.
QString dayTimeError(const QString &text)
{
    const QString form = booking::timeError(text);
    if (!form.isEmpty())
        return form;
    return minuteOfDay(text) ? QString() : BookingSettingsDialogState::timeRangeMessage;
}

} // namespace

BookingSettingsDialogState::BookingSettingsDialogState(QObject *parent)
    : FormState(parent)
    , m_services([this](const QString &key) { return value(key); })
    , m_schedule([this](const QString &key) { return value(key); })
    , m_clock([] { return microsecondsSinceEpoch(currentInstant()); })
{
    // Both properties read their fields directly, so their signals have to follow valuesReset too,
    // when neither setter is there to emit them.
    connect(this, &FormState::valuesReset, this, &BookingSettingsDialogState::enabledChanged);
    connect(this, &FormState::valuesReset, this, &BookingSettingsDialogState::intervalChanged);
}

// The key has to match the one readInputs unpacks.
json::Object BookingSettingsDialogState::makeInputs(const json::Object &settings)
{
    return json::Object{{u"bookingSettings", settings}};
}

void BookingSettingsDialogState::defineRowField(const QString &key, const QVariant &initial, Rule rule)
{
    m_rowInitial.insert(key, initial);
    defineField(key, initial, std::move(rule));
}

void BookingSettingsDialogState::defineService(const QString &key, const json::Object &service)
{
    // A removed service's fields pass: only the services in the list are checked.
    const auto listed = [this, key](QString (*check)(QStringView)) -> Rule {
        // Captures the key rather than a row number, since removing a service shifts the rows
        // after it. The row is looked up on each run, so the same rule follows the service in and
        // out of the list.
        return [this, key, check](const QVariant &value) {
            return m_services.rowOf(key) < 0 ? QString() : check(value.toString());
        };
    };
    // Only a stored true reads as on; a missing or other value is off. The form's main switch is
    // the opposite: it is off only for a stored false.
    defineRowField(key + activeSuffix, service.get(u"active") == json::Value(true));
    defineRowField(key + nameSuffix, booking::storedText(service.get(u"name")),
                   listed(booking::serviceNameError));
    defineRowField(key + durationSuffix,
                   QString::number(booking::durationOf(service.get(u"durationMinutes"))),
                   listed(booking::durationError));
    defineRowField(key + priceSuffix, kopecksToDecimalText(booking::priceOf(service.get(u"priceKopecks"))),
                   listed(booking::priceError));
}

void BookingSettingsDialogState::readInputs(const json::Object &inputs)
{
    const json::Object settings = inputs.get(u"bookingSettings").toObject();
    m_settings = settings;
    // Starting values from an earlier read must not linger, because a key such as "#0" may now
    // name a different service or day.
    m_rowInitial.clear();
    defineField(enabledKey, settings.get(u"enabled") != json::Value(false));
    defineField(titleKey, booking::storedText(settings.get(u"title")),
                [](const QVariant &value) { return booking::titleError(value.toString()); });
    defineField(descriptionKey, booking::storedText(settings.get(u"description")));
    defineField(addressKey, booking::storedText(settings.get(u"address")));
    defineField(phoneKey, booking::storedText(settings.get(u"phone")));
    defineField(intervalKey, booking::intervalOf(settings.get(u"slotIntervalMinutes")));
    defineField(horizonKey, QString::number(booking::horizonOf(settings.get(u"horizonDays"))),
                [](const QVariant &value) { return booking::horizonError(value.toString()); });

    const QList<json::Object> services = objectsOf(settings.get(u"services"));
    const QStringList keys = m_services.reset(services);
    // Settings read without any service object fail here until one is added. Removal cannot lead
    // to this state, as the model refuses to drop its last row.
    defineField(servicesKey, keys, [](const QVariant &value) {
        return value.toStringList().isEmpty() ? booking::noServicesText : QString();
    });
    // The model returns one key per service in the same order, so both lists can be indexed
    // together.
    for (qsizetype i = 0; i < services.size(); ++i)
        defineService(keys[i], services[i]);

    m_schedule.reset(objectsOf(settings.get(u"schedule")));
    for (int row = 0; row < m_schedule.rowCount(); ++row) {
        const QString key = m_schedule.keyAt(row);
        const json::Object &day = m_schedule.storedAt(row);
        const json::Value &start = day.get(u"start");
        const json::Value &end = day.get(u"end");
        // Checked only while the day is switched on, exactly as typed. The end is read against
        // the start once both are times of day, so the message shows beside the other ones.
        const Rule startRule = [this, key](const QVariant &value) {
            return dayEnabled(key) ? dayTimeError(value.toString()) : QString();
        };
        const Rule endRule = [this, key](const QVariant &value) {
            if (!dayEnabled(key))
                return QString();
            const QString own = dayTimeError(value.toString());
            if (!own.isEmpty())
                return own;
            const std::optional<int> opens = minuteOfDay(text(key + startSuffix));
            // dayTimeError has accepted this text, so the second minuteOfDay has a value to
            // dereference. Equal times fail as well: "10:00" to "10:00" compares 600 >= 600. When
            // the start is no time of day, `opens` is empty and the end is not blamed for it.
            return opens && *opens >= *minuteOfDay(value.toString()) ? endNotAfterStartMessage : QString();
        };
        defineRowField(key + dayEnabledSuffix, day.get(u"enabled") == json::Value(true));
        // The default hours replace only a null or absent time. A stored empty text stays empty
        // and fails its check while the day is on.
        defineRowField(key + startSuffix,
                       start.isNull() ? QStringLiteral("10:00") : booking::storedText(start), startRule);
        defineRowField(key + endSuffix, end.isNull() ? QStringLiteral("19:00") : booking::storedText(end),
                       endRule);
    }
}

void BookingSettingsDialogState::setEnabled(bool enabled)
{
    if (this->enabled() == enabled)
        return;
    // Written before the signal, because whoever handles it reads the property back from this
    // field.
    setValue(enabledKey, enabled);
    emit enabledChanged();
}

// Follows the order of slotIntervals, so a position in this list is the index that intervalIndex
// and setIntervalIndex work with.
QStringList BookingSettingsDialogState::intervalLabels()
{
    QStringList labels;
    for (const int minutes : booking::slotIntervals)
        labels << booking::intervalLabel(minutes);
    return labels;
}

// A stored 45 was moved to 30 by intervalOf on reading and so shows as index 1; -1 stands for a
// field that holds none of the choices.
int BookingSettingsDialogState::intervalIndex() const
{
    const auto found = std::find(booking::slotIntervals.begin(), booking::slotIntervals.end(), interval());
    return found == booking::slotIntervals.end() ? -1 : int(found - booking::slotIntervals.begin());
}

void BookingSettingsDialogState::setIntervalIndex(int index)
{
    if (index < 0 || index >= int(booking::slotIntervals.size()) || index == intervalIndex())
        return;
    setValue(intervalKey, booking::slotIntervals[std::size_t(index)]);
    emit intervalChanged();
}

QString BookingSettingsDialogState::noServicesText()
{
    return booking::noServicesText;
}

QString BookingSettingsDialogState::firstInvalid() const
{
    // A key left out of this order is never reported, even when its check fails, so a new control
    // needs its key here at its place in the form. The row keys are gathered anew on each call,
    // which leaves removed services out.
    QStringList order{enabledKey, titleKey,    descriptionKey, addressKey,
                      phoneKey,   intervalKey, horizonKey,     servicesKey};
    for (const QString &key : m_services.keys())
        order << key + activeSuffix << key + nameSuffix << key + durationSuffix << key + priceSuffix;
    for (int row = 0; row < m_schedule.rowCount(); ++row) {
        const QString key = m_schedule.keyAt(row);
        order << key + dayEnabledSuffix << key + startSuffix << key + endSuffix;
    }
    for (const QString &key : std::as_const(order)) {
        if (!error(key).isEmpty())
            return key;
    }
    return {};
}

QString BookingSettingsDialogState::addService()
{
    const QString id = booking::newServiceId(m_clock(), m_services.stored());
    const json::Object service = booking::newService(id);
    // The fields come before the row: as soon as the model announces the row, a view may ask for
    // its switch, which is read from these fields.
    defineService(id, service);
    m_services.append(service);
    resetValue(servicesKey, m_services.keys());
    return id;
}

bool BookingSettingsDialogState::removeService(int row)
{
    // Read before the removal; afterwards the row number belongs to the next service or to none.
    const QString key = m_services.keyAt(row);
    if (!m_services.remove(row))
        return false;
    resetValue(servicesKey, m_services.keys());
    // Its fields go back to what they started with, and their messages go: a removed service
    // leaves nothing changed or failing behind.
    for (const QString &suffix : {activeSuffix, nameSuffix, durationSuffix, priceSuffix}) {
        const QString field = key + suffix;
        if (changedField(field))
            resetValue(field, m_rowInitial.value(field));
        // Cleared for unchanged fields too: a name stored empty can fail its check without ever
        // being edited.
        setError(field, QString());
    }
    return true;
}

void BookingSettingsDialogState::setServiceActive(int row, bool active)
{
    const QString key = m_services.keyAt(row);
    // keyAt gives an empty key for a row outside the list, so such a call changes nothing.
    if (key.isEmpty() || value(key + activeSuffix).toBool() == active)
        return;
    setValue(key + activeSuffix, active);
    // The model keeps no copy of the switch and cannot notice the change itself.
    m_services.activeChanged(row);
}

bool BookingSettingsDialogState::dayEnabled(const QString &rowKey) const
{
    return value(rowKey + dayEnabledSuffix).toBool();
}

void BookingSettingsDialogState::setDayEnabled(int row, bool enabled)
{
    const QString key = m_schedule.keyAt(row);
    if (key.isEmpty() || dayEnabled(key) == enabled)
        return;
    // Stored before the messages are cleared, so a rule run from here on already sees the new
    // state.
    setValue(key + dayEnabledSuffix, enabled);
    if (!enabled) {
        setError(key + startSuffix, QString());
        setError(key + endSuffix, QString());
    }
    m_schedule.enabledChanged(row);
}

json::Array BookingSettingsDialogState::serviceEntries() const
{
    json::ArrayBuilder entries(m_services.rowCount());
    for (int row = 0; row < m_services.rowCount(); ++row) {
        const QString key = m_services.keyAt(row);
        // Built on the stored entry, so its id and the keys the form does not show carry over. The
        // row key is not written: a row named "#1" keeps whatever id it had. The fallbacks to 0
        // are reached only by texts that durationError or priceError reject.
        entries.append(
            m_services.storedAt(row)
                .inserted(u"name", text(key + nameSuffix).trimmed())
                .inserted(u"durationMinutes", booking::wholeNumber(text(key + durationSuffix)).value_or(0))
                .inserted(u"priceKopecks", dialogAmountKopecks(text(key + priceSuffix).trimmed()).value_or(0))
                .inserted(u"active", value(key + activeSuffix).toBool()));
    }
    return entries.build();
}

json::Array BookingSettingsDialogState::scheduleEntries() const
{
    json::ArrayBuilder entries(m_schedule.rowCount());
    for (int row = 0; row < m_schedule.rowCount(); ++row) {
        const QString key = m_schedule.keyAt(row);
        // Writes the weekday the row was shown under, so a stored "3" becomes the number 3.
        // Trimming matters only for days switched off, whose times are not checked; on a checked
        // day, blanks already fail the form.
        entries.append(m_schedule.storedAt(row)
                           .inserted(u"weekday", m_schedule.weekdayAt(row))
                           .inserted(u"enabled", dayEnabled(key))
                           .inserted(u"start", text(key + startSuffix).trimmed())
                           .inserted(u"end", text(key + endSuffix).trimmed()));
    }
    return entries.build();
}

// Runs no field checks of its own: a horizon text that is not a whole number is written as 30. The
// stored copy stays as it was read, so the answer can be built more than once.
std::optional<json::Value> BookingSettingsDialogState::buildAnswer() const
{
    if (m_services.rowCount() == 0)
        return std::nullopt;
    // A present key keeps its place, a missing one goes last, in this order.
    return json::Value(m_settings.inserted(u"enabled", enabled())
                           .inserted(u"title", text(titleKey).trimmed())
                           .inserted(u"description", text(descriptionKey).trimmed())
                           .inserted(u"address", text(addressKey).trimmed())
                           .inserted(u"phone", text(phoneKey).trimmed())
                           .inserted(u"slotIntervalMinutes", interval())
                           .inserted(u"horizonDays",
                                     booking::wholeNumber(text(horizonKey)).value_or(booking::defaultHorizon))
                           .inserted(u"services", serviceEntries())
                           .inserted(u"schedule", scheduleEntries()));
}
