/*
 * Looks up one key per call and turns an unusable value into the fallback or an empty result.
 */
#include "json_fields.h"

namespace fields {

json::Array snapshotList(const json::Object &object, QStringView key)
{
    return object.get(key).toArray();
}

QString mapString(const json::Object &object, QStringView key, const QString &fallback)
{
    const json::Value &value = object.get(key);
    if (!value.isString())
        return fallback;
    const QString trimmed = value.toStringView().trimmed().toString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString recordId(const json::Value &record, const QString &prefix)
{
    const json::Value &id = record.toObject().get(u"id");
    if (id.isString() && !id.toStringView().isEmpty())
        return prefix + id.toStringView().toString();
    if (id.isInt())
        return prefix + QString::number(id.toInt());
    // The prefix is left out here, so an empty result tells the caller that no usable id was
    // found.
    return {};
}

} // namespace fields
