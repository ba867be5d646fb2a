#pragma once

#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

// The working state of "Статус онлайн-записи": the four statuses offered, the one chosen (a
// field, so a new choice counts as a change), and the key it answers with.
class AppointmentStatusDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    // "Новая", "Подтверждена", "Завершена", "Отменена".
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)
    // -1 while a status outside the table is shown and nothing was chosen.
    Q_PROPERTY(int statusIndex READ statusIndex WRITE setStatusIndex NOTIFY statusChanged)
    // What the drop-down shows: the chosen label, or an unknown current key as it is.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)

public:
    explicit AppointmentStatusDialogState(QObject *parent = nullptr);

    static inline const QString statusKey = QStringLiteral("status");

    // {"status": the current key}.
    static json::Object makeInputs(const QString &status);

    static QStringList statusLabels();
    int statusIndex() const;
    // A drop-down entry; any other index keeps the status.
    void setStatusIndex(int index);
    QString statusText() const;

signals:
    void statusChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The chosen key, or the current one when nothing was chosen (the handler then sends nothing).
    std::optional<json::Value> buildAnswer() const override;
};
