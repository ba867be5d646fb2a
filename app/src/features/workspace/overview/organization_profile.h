#pragma once

// The organization profile: the object under the snapshot key "organizationProfile", and the
// working state of its dialog.

#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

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

// The texts of a profile object as the dialog reads them, whatever else it carries.
OrganizationProfileTexts profileTextsOf(const json::Object &record);

// The profile to write when the dialog that opened on `shown` answers `edited`, onto the workspace
// whose profile is `current` and whose organization is named `currentName`: the texts the user
// changed from what the dialog showed, and the rest as the dialog would show them now, so a
// colleague's change to another text stays. Written whole, the five keys only.
json::Object profileAfterEdit(const OrganizationProfileTexts &shown, const OrganizationProfileTexts &edited,
                              const json::Object &current, const QString &currentName);

// The sentence the dialog shows when someone else changed the profile since it opened, naming
// the texts that changed.
QString profileConflictText(const json::Value &seen, const json::Value &current);

} // namespace overview

// The working state of OrganizationProfileDialog: the five texts with their initial values from
// the inputs, the rule of the name, and the profile record it answers with.
class OrganizationProfileDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT

public:
    using FormState::FormState;

protected:
    void readInputs(const json::Object &inputs) override;
    // Exactly "name", "tagline", "address", "phone", "workHours", each trimmed.
    std::optional<json::Value> buildAnswer() const override;
};
