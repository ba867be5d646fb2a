/*
 * Carries the organization profile between the stored object, the five texts of the dialog, and
 * the record that is saved. profileDialogInputs packs the profile with the fallback name,
 * readInputs unpacks both and fills the fields through profileDialogTexts, and buildAnswer turns
 * the fields back into a record. At save time profileTextsOf reads that answer and
 * profileAfterEdit merges it, text by text, with the profile as it is by then.
 */
#include "organization_profile.h"

#include "domain/json_fields.h"
#include "features/workspace/workspace_change.h"

#include <QStringList>

#include <utility>

namespace overview {

namespace {

const QString fallbackNameKey = QStringLiteral("fallbackName");
const QString profileKey = QStringLiteral("profile");

} // namespace

json::Object organizationProfileOf(const json::Object &snapshot)
{
    return snapshot.get(organizationProfileKey).toObject();
}

OrganizationProfileTexts profileDialogTexts(const json::Object &profile, const QString &fallbackName)
{
    const auto text = [&profile](QStringView key, const QString &fallback) {
        return fields::mapString(profile, key, fallback);
    };
    // Filled by position: the five values must follow the member order of
    // OrganizationProfileTexts. All are QString, so a swapped pair would still compile and put one
    // text under another's key.
    return {text(u"name", fallbackName), text(u"tagline", QStringLiteral("Ремонт цифровой техники")),
            text(u"address", QString()), text(u"phone", QString()), text(u"workHours", QString())};
}

json::Object profileRecord(const OrganizationProfileTexts &texts)
{
    return json::Object{{u"name", texts.name.trimmed()},
                        {u"tagline", texts.tagline.trimmed()},
                        {u"address", texts.address.trimmed()},
                        {u"phone", texts.phone.trimmed()},
                        {u"workHours", texts.workHours.trimmed()}};
}

json::Object profileDialogInputs(const json::Object &profile, const QString &fallbackName)
{
    // The raw profile is sent, not finished texts, so readInputs applies the same fallbacks the
    // handler applies when it computes `shown`. If the two differed, a field nobody touched would
    // look edited in profileAfterEdit.
    return json::Object{{profileKey, profile}, {fallbackNameKey, fallbackName}};
}

OrganizationProfileTexts profileTextsOf(const json::Object &record)
{
    return {record.get(u"name").toString(), record.get(u"tagline").toString(),
            record.get(u"address").toString(), record.get(u"phone").toString(),
            record.get(u"workHours").toString()};
}

json::Object profileAfterEdit(const OrganizationProfileTexts &shown, const OrganizationProfileTexts &edited,
                              const json::Object &current, const QString &currentName)
{
    // The fallbacks apply here too, so an untouched name that the profile lacks is written as
    // `currentName` and from then on is stored in the profile.
    const OrganizationProfileTexts now = profileDialogTexts(current, currentName);
    // Compared trimmed, as they are written: spaces typed around a text change nothing.
    const auto pick = [](const QString &shownText, const QString &editedText, const QString &nowText) {
        // Shown "111", answered "111 ", now "222": the field counts as untouched and "222" is
        // kept. Answered "333" instead, "333" is written whatever the profile holds now.
        return editedText.trimmed() == shownText.trimmed() ? nowText : editedText;
    };
    return profileRecord(
        {pick(shown.name, edited.name, now.name), pick(shown.tagline, edited.tagline, now.tagline),
         pick(shown.address, edited.address, now.address), pick(shown.phone, edited.phone, now.phone),
         pick(shown.workHours, edited.workHours, now.workHours)});
}

QString profileConflictText(const json::Value &seen, const json::Value &current)
{
    // The keys must stay those profileRecord writes; each is paired with the word the sentence
    // uses for it.
    return change::conflictSentence(QStringLiteral("Реквизиты организации"), seen, current,
                                    {{u"name", "название"},
                                     {u"tagline", "описание"},
                                     {u"address", "адрес"},
                                     {u"phone", "телефон"},
                                     {u"workHours", "режим работы"}});
}

} // namespace overview

void OrganizationProfileDialogState::readInputs(const json::Object &inputs)
{
    const overview::OrganizationProfileTexts texts = overview::profileDialogTexts(
        inputs.get(overview::profileKey).toObject(), inputs.get(overview::fallbackNameKey).toString());
    // Only the name is given a rule here; the other four fields are defined without one.
    defineField(QStringLiteral("name"), texts.name, requiredTextRule(2));
    defineField(QStringLiteral("tagline"), texts.tagline);
    defineField(QStringLiteral("address"), texts.address);
    defineField(QStringLiteral("phone"), texts.phone);
    defineField(QStringLiteral("workHours"), texts.workHours);
}

std::optional<json::Value> OrganizationProfileDialogState::buildAnswer() const
{
    return json::Value(overview::profileRecord(
        {text(QStringLiteral("name")), text(QStringLiteral("tagline")), text(QStringLiteral("address")),
         text(QStringLiteral("phone")), text(QStringLiteral("workHours"))}));
}
