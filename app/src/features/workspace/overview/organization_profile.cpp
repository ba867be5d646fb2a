#include "organization_profile.h"

#include "features/workspace/dialog_host.h"
#include "features/workspace/orders_page_state.h"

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
        return OrdersPageState::mapString(profile, key, fallback);
    };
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
    return json::Object{{profileKey, profile}, {fallbackNameKey, fallbackName}};
}

} // namespace overview

void OrganizationProfileDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
    m_texts = overview::profileDialogTexts(object.get(overview::profileKey).toObject(),
                                           object.get(overview::fallbackNameKey).toString());
    emit inputsChanged();
}

QVariant OrganizationProfileDialogState::result(const QString &name, const QString &tagline,
                                                const QString &address, const QString &phone,
                                                const QString &workHours) const
{
    return DialogHost::wrap(json::Value(overview::profileRecord({name, tagline, address, phone, workHours})));
}
