#pragma once

#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

// The working state of "Статус онлайн-записи": the four statuses offered, the one chosen, and the
// key the dialog closes with.
class AppointmentStatusDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"status": the current key}, wrapped; see makeInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    // "Новая", "Подтверждена", "Завершена", "Отменена".
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)
    // -1 while a status outside the table is shown and nothing was chosen.
    Q_PROPERTY(int statusIndex READ statusIndex WRITE setStatusIndex NOTIFY statusChanged)
    // What the drop-down shows: the chosen label, or an unknown current key as it is.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)

public:
    using QObject::QObject;

    static json::Object makeInputs(const QString &status);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    static QStringList statusLabels();
    int statusIndex() const { return m_index; }
    void setStatusIndex(int index);
    QString statusText() const;

    // The chosen key, or the current one when nothing was chosen (the handler then calls nothing).
    Q_INVOKABLE QVariant result() const;
    QString chosenStatus() const;

signals:
    void inputsChanged();
    void statusChanged();

private:
    QVariant m_inputs;
    QString m_current;
    int m_index = -1;
};
