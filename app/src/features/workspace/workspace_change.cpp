/*
 * Finds and rewrites records in workspace snapshots, words conflicts and merges edits. The
 * functions take their input as const and return a new snapshot or object, so a change can be
 * applied again to a newer workspace after a refused save. newRecordApplied combines the lookup
 * with the two writers and reports what it wrote.
 */
#include "workspace_change.h"

#include <QStringList>

namespace change {

namespace {

bool hasId(const json::Value &entry, const QString &id)
{
    if (!entry.isObject())
        return false;
    const json::Value &value = entry.toObject().get(u"id");
    // The id must be text: a numeric 7 does not match "7".
    return value.isString() && value.toStringView() == id;
}

} // namespace

json::Value findRecord(const json::Object &snapshot, const RecordRef &ref)
{
    const json::Value &value = snapshot.get(ref.key);
    // Without an id the whole value under the key is the record, whatever its type.
    if (ref.id.isEmpty())
        return value;
    if (!value.isArray())
        return {};
    for (const json::Value &entry : value.toArray()) {
        if (hasId(entry, ref.id))
            return entry;
    }
    return {};
}

json::Object withRecordFirst(const json::Object &snapshot, QStringView key, const json::Value &record)
{
    const json::Array existing = snapshot.get(key).toArray();
    json::ArrayBuilder combined(existing.size() + 1);
    combined.append(record);
    for (const json::Value &entry : existing)
        combined.append(entry);
    return snapshot.inserted(key, combined.build());
}

json::Object withRecordReplaced(const json::Object &snapshot, const RecordRef &ref, const json::Value &record)
{
    if (ref.id.isEmpty())
        return snapshot.inserted(ref.key, record);
    const json::Value &value = snapshot.get(ref.key);
    if (!value.isArray())
        return snapshot;
    const json::Array entries = value.toArray();
    json::ArrayBuilder replaced(entries.size());
    bool found = false;
    for (const json::Value &entry : entries) {
        // Only the first match is replaced, the same entry findRecord returns; a later duplicate
        // id stays as it was.
        const bool match = !found && hasId(entry, ref.id);
        found = found || match;
        replaced.append(match ? record : entry);
    }
    // With no match the rebuilt list is dropped and the snapshot goes back unchanged.
    return found ? snapshot.inserted(ref.key, replaced.build()) : snapshot;
}

Applied newRecordApplied(const json::Object &snapshot, QStringView key, const json::Object &record,
                         QString notice)
{
    const RecordRef ref{key.toString(), record.get(u"id").toString()};
    Applied applied;
    if (!ref.id.isEmpty() && findRecord(snapshot, ref).isObject())
        applied.snapshot = withRecordReplaced(snapshot, ref, record);
    else
        applied.snapshot = withRecordFirst(snapshot, key, record);
    // A record without an id is added but not listed as written: a ref with an empty id would mean
    // the whole list under the key.
    if (!ref.id.isEmpty())
        applied.written.append({ref, record});
    applied.notice = std::move(notice);
    return applied;
}

QString conflictSentence(const QString &subject, const json::Value &seen, const json::Value &current,
                         std::initializer_list<KeyName> named)
{
    // findRecord gives null for a record that is gone, which lands here.
    if (!current.isObject())
        return subject + QStringLiteral(" удалил другой сотрудник; сохранить изменения нельзя.");
    QStringList changed;
    const json::Object before = seen.toObject();
    const json::Object now = current.toObject();
    for (const KeyName &each : named) {
        if (!(before.get(each.key) == now.get(each.key)))
            changed.append(QString::fromUtf8(each.name));
    }
    // When none of the named keys differ, the parentheses are left out and the sentence still
    // reports the change.
    const QString what = changed.isEmpty() ? QString() : QStringLiteral(" (") + changed.join(u", ") + u')';
    return subject + QStringLiteral(" изменил другой сотрудник") + what +
           QStringLiteral(" — проверьте поля и сохраните ещё раз.");
}

// With shown {a:1, b:2}, edited {a:3} and current {a:1, b:5, c:9}, the result is {a:3, c:9}: a
// removal wins even over a newer value, and the key the dialog never showed survives.
json::Object overlay(const json::Object &current, const json::Object &shown, const json::Object &edited)
{
    json::ObjectBuilder result(current);
    for (qsizetype i = 0; i < edited.size(); ++i) {
        const QStringView key = edited.keyAt(i);
        const json::Value *before = shown.find(key);
        // A key missing from `shown` was added by the user, so it is written even if `current` has
        // gained one of the same name.
        if (!before || !(*before == edited.valueAt(i)))
            result.insert(key, edited.valueAt(i));
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!edited.contains(shown.keyAt(i)))
            result.remove(shown.keyAt(i));
    }
    return result.build();
}

} // namespace change
