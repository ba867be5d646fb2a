#pragma once

#include "booking_settings_models.h"
#include "json.h"
#include "ui/editable_text.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The working state of "Настройки онлайн-записи": a copy of the stored settings, the texts, the
// switch, the interval, the services and the working hours, all filled once from the inputs. The
// copy is handed back by save() with the nine keys written into it, so keys the settings carry
// besides these keep their values and places.
class BookingSettingsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"bookingSettings": the stored object}, wrapped; see makeInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(EditableText *title READ title CONSTANT)
    Q_PROPERTY(EditableText *description READ description CONSTANT)
    Q_PROPERTY(EditableText *address READ address CONSTANT)
    Q_PROPERTY(EditableText *phone READ phone CONSTANT)
    Q_PROPERTY(EditableText *horizon READ horizon CONSTANT)
    // "15 минут", "30 минут", "60 минут", "120 минут".
    Q_PROPERTY(QStringList intervalLabels READ intervalLabels CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY intervalChanged)
    Q_PROPERTY(BookingServicesModel *services READ services CONSTANT)
    Q_PROPERTY(BookingScheduleModel *schedule READ schedule CONSTANT)
    // The messages of the title and the horizon after the last check.
    Q_PROPERTY(QString titleError READ titleError NOTIFY checked)
    Q_PROPERTY(QString horizonError READ horizonError NOTIFY checked)
    // The name of the first field that failed the last check ("" when none): "titleField",
    // "horizonField", "noServices", or a row key with "-name", "-duration", "-price", "-start",
    // "-end".
    Q_PROPERTY(QString firstInvalid READ firstInvalid NOTIFY checked)
    Q_PROPERTY(QString noServicesText READ noServicesText CONSTANT)
    Q_PROPERTY(int titleMinimumLength READ titleMinimumLength CONSTANT)

public:
    explicit BookingSettingsDialogState(QObject *parent = nullptr);

    static json::Object makeInputs(const json::Object &settings);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    // Starts over on `settings`.
    void open(const json::Object &settings);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    EditableText *title() { return &m_title; }
    EditableText *description() { return &m_description; }
    EditableText *address() { return &m_address; }
    EditableText *phone() { return &m_phone; }
    EditableText *horizon() { return &m_horizon; }
    static QStringList intervalLabels();
    int intervalIndex() const { return m_intervalIndex; }
    void setIntervalIndex(int index);
    // The chosen interval in minutes.
    int interval() const;
    BookingServicesModel *services() { return &m_services; }
    BookingScheduleModel *schedule() { return &m_schedule; }
    QString titleError() const { return m_titleError; }
    QString horizonError() const { return m_horizonError; }
    QString firstInvalid() const { return m_firstInvalid; }
    static QString noServicesText();
    static int titleMinimumLength();

    // Where new services' ids take their microseconds from; the system clock unless a test sets
    // another.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // "Добавить услугу": a new service at the end of the list. Its key, for the view.
    Q_INVOKABLE QString addService();
    // Runs every check (the time checks only for days switched on) and shows the messages; true
    // when all pass and there is at least one service.
    Q_INVOKABLE bool check();
    // The settings to close with, wrapped; undefined when the check fails.
    Q_INVOKABLE QVariant save();
    std::optional<json::Object> saveSettings();

signals:
    void inputsChanged();
    void enabledChanged();
    void intervalChanged();
    void checked();

private:
    QVariant m_inputs;
    json::Object m_settings;
    bool m_enabled = true;
    EditableText m_title;
    EditableText m_description;
    EditableText m_address;
    EditableText m_phone;
    EditableText m_horizon;
    int m_intervalIndex = 1;
    BookingServicesModel m_services;
    BookingScheduleModel m_schedule;
    QString m_titleError;
    QString m_horizonError;
    QString m_firstInvalid;
    std::function<qint64()> m_clock;
};
