#pragma once

#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

// The working state of the new-order dialog: its inputs (the number, the signed-in user's
// display name, the organization name) and the record it closes with. The view checks its fields
// first; record() builds from texts that passed.
class NewOrderDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"number", "userName", "organizationName"}, wrapped as the dialog host hands it over.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)

public:
    using QObject::QObject;

    static json::Object makeInputs(qint64 number, const QString &userName, const QString &organizationName);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    qint64 number() const { return m_number; }
    QString title() const;

    // The new order record, stamped now; texts are trimmed, an empty amount is 0. Nothing (an
    // undefined variant) when the amount is not one the field's check lets through.
    Q_INVOKABLE QVariant record(const QString &clientName, const QString &phone, const QString &device,
                                const QString &malfunction, const QString &serialNumber,
                                const QString &amount) const;
    std::optional<json::Object> buildRecord(const QString &clientName, const QString &phone,
                                            const QString &device, const QString &malfunction,
                                            const QString &serialNumber, const QString &amount) const;

signals:
    void inputsChanged();

private:
    QVariant m_inputs;
    qint64 m_number = 0;
    QString m_userName;
    QString m_organizationName;
};
