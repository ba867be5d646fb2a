#pragma once

// The organization profile: the object under the snapshot key "organizationProfile", and the
// working state of its dialog.

#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

namespace overview {

inline const QString organizationProfileKey = QStringLiteral("organizationProfile");

// The profile of a snapshot: its "organizationProfile" when that is an object, else an empty one.
json::Object organizationProfileOf(const json::Object &snapshot);

struct OrganizationProfileTexts {
    QString name;
    QString tagline;
    QString address;
    QString phone;
    QString workHours;

    bool operator==(const OrganizationProfileTexts &) const = default;
};

// What the dialog starts with: the profile's trimmed texts, with the organization's name and
// "Ремонт цифровой техники" for a missing or blank name and tagline.
OrganizationProfileTexts profileDialogTexts(const json::Object &profile, const QString &fallbackName);

// The object written: exactly "name", "tagline", "address", "phone", "workHours" in this order,
// each trimmed. Keys an older profile carried besides these are not kept.
json::Object profileRecord(const OrganizationProfileTexts &texts);

// The dialog's inputs, as the handler sends them through the dialog host.
json::Object profileDialogInputs(const json::Object &profile, const QString &fallbackName);

} // namespace overview

// The working state of OrganizationProfileDialog: its initial texts from the inputs, the rule of
// the name field and the record it closes with.
class OrganizationProfileDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The request's inputs (a JSON object carried in a variant).
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name NOTIFY inputsChanged)
    Q_PROPERTY(QString tagline READ tagline NOTIFY inputsChanged)
    Q_PROPERTY(QString address READ address NOTIFY inputsChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY inputsChanged)
    Q_PROPERTY(QString workHours READ workHours NOTIFY inputsChanged)
    Q_PROPERTY(int nameMinimumLength READ nameMinimumLength CONSTANT)

public:
    using QObject::QObject;

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    QString name() const { return m_texts.name; }
    QString tagline() const { return m_texts.tagline; }
    QString address() const { return m_texts.address; }
    QString phone() const { return m_texts.phone; }
    QString workHours() const { return m_texts.workHours; }
    static int nameMinimumLength() { return 2; }

    // The profile object for the typed texts, as the dialog hands it to the router.
    Q_INVOKABLE QVariant result(const QString &name, const QString &tagline, const QString &address,
                                const QString &phone, const QString &workHours) const;

signals:
    void inputsChanged();

private:
    QVariant m_inputs;
    overview::OrganizationProfileTexts m_texts;
};
