#pragma once

// The two lists of the booking settings dialog: the services and the working hours. A row holds
// its stored entry and the key that names its fields in the dialog's state
// (BookingSettingsDialogState), which holds the fields' values and messages. Rows are told apart
// by a key made from the service id or the weekday, or from the row's position when the dialog
// opened where that id or weekday is missing or repeated, so a field never writes into another
// row.

#include "json.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <functional>

// Reads the value of a field of the dialog's state by its key.
using FieldReader = std::function<QVariant(const QString &key)>;

// The services, in list order.
class BookingServicesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by BookingSettingsDialogState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // names the row's fields: key + "-active", "-name", "-duration", "-price"
        ActiveRole,                 // bool: the row's switch, as the state holds it
        RemovableRole,              // bool: false for the only service
    };
    Q_ENUM(Role)

    explicit BookingServicesModel(FieldReader reader, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stored services (objects only), as the dialog opens; the key of each row, in order.
    QStringList reset(const QList<json::Object> &services);
    // A new service at the end; its id names its fields.
    void append(const json::Object &service);
    // Removes the row; refused (false) for the only one.
    bool remove(int row);
    // The row's switch changed in the state.
    void activeChanged(int row);

    Q_INVOKABLE QString keyAt(int row) const;
    int rowOf(const QString &key) const;
    QStringList keys() const;
    const json::Object &storedAt(int row) const { return m_rows[row].stored; }
    // The stored entries, for ids that must not repeat.
    QList<json::Object> stored() const;

signals:
    void countChanged();

private:
    struct Row {
        json::Object stored;
        QString key;
    };
    bool valid(int row) const { return row >= 0 && row < m_rows.size(); }

    FieldReader m_reader;
    QList<Row> m_rows;
};

// The working hours, one row per stored schedule entry; the dialog neither adds nor removes them.
class BookingScheduleModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by BookingSettingsDialogState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // names the row's fields: key + "-enabled", "-start", "-end"
        DayRole,                    // "Пн"
        EnabledRole,                // bool: the day's box, as the state holds it; times count only then
    };
    Q_ENUM(Role)

    explicit BookingScheduleModel(FieldReader reader, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stored entries (objects only), as the dialog opens.
    void reset(const QList<json::Object> &schedule);
    // The day's box changed in the state.
    void enabledChanged(int row);

    Q_INVOKABLE QString keyAt(int row) const;
    int rowOf(const QString &key) const;
    int weekdayAt(int row) const { return m_rows[row].weekday; }
    const json::Object &storedAt(int row) const { return m_rows[row].stored; }

signals:
    void countChanged();

private:
    struct Row {
        json::Object stored;
        QString key;
        int weekday = 0;
    };
    bool valid(int row) const { return row >= 0 && row < m_rows.size(); }

    FieldReader m_reader;
    QList<Row> m_rows;
};
