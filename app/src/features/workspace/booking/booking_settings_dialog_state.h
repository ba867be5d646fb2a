#pragma once

#include "booking_settings_models.h"
#include "features/workspace/form_state.h"
#include "json.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The working state of "Настройки онлайн-записи": a copy of the stored settings and a field for
// every control: the switch, the texts, the interval, and for each service and each day its own
// fields, named by the row's key ("s1-name", "1-start"). The list of services is a field too, so
// adding or removing one counts as a change like a typed text. Every check and message lives here;
// the answer is the copy with the nine keys written into it, so keys the settings carry besides
// these keep their values and places.
class BookingSettingsDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // "15 минут", "30 минут", "60 минут", "120 минут".
    Q_PROPERTY(QStringList intervalLabels READ intervalLabels CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY intervalChanged)
    Q_PROPERTY(BookingServicesModel *services READ services CONSTANT)
    Q_PROPERTY(BookingScheduleModel *schedule READ schedule CONSTANT)
    // The key of the first field, in the order the form shows them, whose check failed ("" when
    // none): "title", "horizon", "services" (no service at all), or a row's field key.
    Q_PROPERTY(QString firstInvalid READ firstInvalid NOTIFY errorsChanged)
    Q_PROPERTY(QString noServicesText READ noServicesText CONSTANT)

public:
    static inline const QString enabledKey = QStringLiteral("enabled");
    static inline const QString titleKey = QStringLiteral("title");
    static inline const QString descriptionKey = QStringLiteral("description");
    static inline const QString addressKey = QStringLiteral("address");
    static inline const QString phoneKey = QStringLiteral("phone");
    static inline const QString intervalKey = QStringLiteral("interval");
    static inline const QString horizonKey = QStringLiteral("horizon");
    // The keys of the services, in order.
    static inline const QString servicesKey = QStringLiteral("services");

    // Under a working-hours field of the form ЧЧ:ММ that is not a time of day.
    static inline const QString timeRangeMessage = QStringLiteral("От 00:00 до 23:59");
    // Under "До" when the day does not end after it starts.
    static inline const QString endNotAfterStartMessage = QStringLiteral("Позже начала");

    explicit BookingSettingsDialogState(QObject *parent = nullptr);

    // {"bookingSettings": the stored object}.
    static json::Object makeInputs(const json::Object &settings);

    bool enabled() const { return value(enabledKey).toBool(); }
    void setEnabled(bool enabled);
    static QStringList intervalLabels();
    int intervalIndex() const;
    void setIntervalIndex(int index);
    // The chosen interval in minutes.
    int interval() const { return value(intervalKey).toInt(); }
    BookingServicesModel *services() { return &m_services; }
    BookingScheduleModel *schedule() { return &m_schedule; }
    QString firstInvalid() const;
    static QString noServicesText();

    // Where new services' ids take their microseconds from; the system clock unless a test sets
    // another.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // "Добавить услугу": a new service at the end of the list. Its key, for the view.
    Q_INVOKABLE QString addService();
    // Removes the service of the row; refused (false) for the only one.
    Q_INVOKABLE bool removeService(int row);
    // The service's switch.
    Q_INVOKABLE void setServiceActive(int row, bool active);
    // The day's box. Switching a day off also takes away its messages: its times are no longer
    // checked.
    Q_INVOKABLE void setDayEnabled(int row, bool enabled);

signals:
    void enabledChanged();
    void intervalChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The stored copy with "enabled", "title", "description", "address", "phone" (trimmed),
    // "slotIntervalMinutes", "horizonDays", "services" and "schedule" written into it in this
    // order; nothing without a service.
    std::optional<json::Value> buildAnswer() const override;

private:
    // A field of a row, defined with its rule; `initial` is what the field goes back to when its
    // row is removed.
    void defineRowField(const QString &key, const QVariant &initial, Rule rule = {});
    // The fields of a service, from its stored entry.
    void defineService(const QString &key, const json::Object &service);
    bool dayEnabled(const QString &rowKey) const;
    json::Array serviceEntries() const;
    json::Array scheduleEntries() const;

    json::Object m_settings;
    BookingServicesModel m_services;
    BookingScheduleModel m_schedule;
    QHash<QString, QVariant> m_rowInitial;
    std::function<qint64()> m_clock;
};
