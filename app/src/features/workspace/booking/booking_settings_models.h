#pragma once

// The two lists of the booking settings dialog: the services and the working hours. Each row
// holds a copy of its stored entry and the texts of its fields; nothing reaches the entry before
// the dialog saves. Rows are told apart by a key made from the service id or the weekday, or
// from the row's position when the dialog opened where that id or weekday is missing or repeated,
// so a field never writes into another row.

#include "json.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

// The services, in list order.
class BookingServicesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by BookingSettingsDialogState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // names the row's fields: key + "-name", "-duration", "-price"
        NameRole,                   // the texts of the three fields, as typed
        DurationRole,
        PriceRole,
        ActiveRole,    // bool
        NameErrorRole, // the fields' messages after the last check; "" when none
        DurationErrorRole,
        PriceErrorRole,
        RemovableRole, // bool: false for the only service
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The stored services (objects only), as the dialog opens.
    void reset(const QList<json::Object> &services);
    // A new service at the end.
    void append(const json::Object &service);

    Q_INVOKABLE void setName(int row, const QString &text);
    Q_INVOKABLE void setDuration(int row, const QString &text);
    Q_INVOKABLE void setPrice(int row, const QString &text);
    Q_INVOKABLE void setActive(int row, bool active);
    // Removes the row; refused (false) for the only one.
    Q_INVOKABLE bool remove(int row);

    // Runs every check and shows its message; the name of the first failing field, or "".
    QString check();
    // The entries to write: each stored entry with "name" (trimmed), "durationMinutes",
    // "priceKopecks" and "active" set, its other keys kept. Only after check() passed.
    json::Array entries() const;
    // The working entries, for ids that must not repeat.
    QList<json::Object> stored() const;
    Q_INVOKABLE QString keyAt(int row) const;

signals:
    void countChanged();

private:
    struct Row {
        json::Object stored;
        QString key;
        QString name;
        QString duration;
        QString price;
        bool active = false;
        QString nameError;
        QString durationError;
        QString priceError;
    };
    static Row rowOf(const json::Object &service, QString key);
    void changed(int row, QList<int> roles);
    bool valid(int row) const { return row >= 0 && row < m_rows.size(); }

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
        KeyRole = Qt::UserRole + 1, // names the row's fields: key + "-start", "-end"
        DayRole,                    // "Пн"
        EnabledRole,                // bool: the day's box; the times are edited and checked only then
        StartRole,                  // texts as typed
        EndRole,
        StartErrorRole,
        EndErrorRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(const QList<json::Object> &schedule);

    // Switching a day off also takes away its messages: its times are no longer checked.
    Q_INVOKABLE void setEnabled(int row, bool enabled);
    Q_INVOKABLE void setStart(int row, const QString &text);
    Q_INVOKABLE void setEnd(int row, const QString &text);

    // The time checks of the days switched on; the name of the first failing field, or "".
    QString check();
    // Each stored entry with "weekday", "enabled", "start" and "end" (trimmed) set, its other keys
    // kept.
    json::Array entries() const;
    Q_INVOKABLE QString keyAt(int row) const;

signals:
    void countChanged();

private:
    struct Row {
        json::Object stored;
        QString key;
        int weekday = 0;
        bool enabled = false;
        QString start;
        QString end;
        QString startError;
        QString endError;
    };
    void changed(int row, QList<int> roles);
    bool valid(int row) const { return row >= 0 && row < m_rows.size(); }

    QList<Row> m_rows;
};
