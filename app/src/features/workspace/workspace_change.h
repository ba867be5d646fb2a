#pragma once

// A change to the workspace described as an operation on a snapshot (put a record in front of a
// list, replace the record with this id, move these balances by an amount...), not as a finished
// copy. The page applies it to the workspace as it is when the save goes out; when the server
// refuses the save because a colleague saved first (409), the page takes the workspace as it is
// now and applies the same change again, checks included. Only a change to the very record the
// user edited, made by someone else since the dialog opened, stops it: that is a conflict for the
// user to look at.

#include "domain/workspace.h"
#include "json.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace change {

// Where a record lives in the snapshot: the element of the list under `key` whose "id" is `id`,
// or, without an id, the object under `key` itself.
struct RecordRef {
    QString key;
    QString id;

    // One text per record, for tables of records.
    QString tag() const { return key + QChar(0x1f) + id; }
    bool operator==(const RecordRef &) const = default;
};

// The record at `ref` in `snapshot`; null when there is none.
json::Value findRecord(const json::Object &snapshot, const RecordRef &ref);

// A record as a change wrote it. The page remembers what its own saves wrote, so that a record
// its own earlier save changed is never taken for a colleague's change.
struct Written {
    RecordRef ref;
    json::Value value;
};

// What applying a change to one workspace gave.
struct Applied {
    // The snapshot to send; absent when the change cannot be made on this workspace.
    std::optional<json::Object> snapshot;
    // Why it cannot be made (a check failed on the workspace as it is now), for the dialog.
    QString refusal;
    // The notice once saved; it may depend on the workspace (the order number actually used).
    QString notice;
    QList<Written> written;

    static Applied refused(QString refusal)
    {
        Applied applied;
        applied.refusal = std::move(refusal);
        return applied;
    }
};

// The record the user edited, as the dialog showed it.
struct Guard {
    RecordRef ref;
    json::Value seen;
    // The sentence a conflict shows, given the record as the dialog showed it and as it is now.
    std::function<QString(const json::Value &seen, const json::Value &current)> conflictText;
};

struct WorkspaceChange {
    // Runs on the thread pool, on immutable values: it must touch nothing but its argument and
    // what it holds by value.
    std::function<Applied(const Workspace &current)> apply;
    std::optional<Guard> guard;
};

// How a save of a change ended, for the handler and its dialog.
struct SaveResult {
    enum class Status {
        Saved,
        // A check failed on the workspace as it is now; `message` says which.
        Refused,
        // Someone else changed the guarded record; `message` says so, `current` holds it now.
        Conflict,
        // The server refused or could not be reached; `message` is what the notice would say.
        Failed,
        // The screen went away.
        Gone,
    };
    Status status = Status::Gone;
    QString message;
    json::Value current;

    bool saved() const { return status == Status::Saved; }
};

// The snapshot with `record` first in the list under `key` (an absent or non-list value counts as
// an empty list).
json::Object withRecordFirst(const json::Object &snapshot, QStringView key, const json::Value &record);
// The snapshot with the record at `ref` replaced by `record`, in its place; unchanged when there
// is no such record.
json::Object withRecordReplaced(const json::Object &snapshot, const RecordRef &ref,
                                const json::Value &record);
// A new record first in the list under `key`, with the notice it saves with. An earlier try of
// the same dialog whose save reached the server although its answer was lost holds the same id:
// that record is replaced in its place instead of being added twice.
Applied newRecordApplied(const json::Object &snapshot, QStringView key, const json::Object &record,
                         QString notice);

// A key of a record and the name the user knows it by, for the conflict sentence.
struct KeyName {
    const char16_t *key;
    const char *name;
};
// The sentence a conflict on an edited record shows: "`subject` изменил другой сотрудник (статус,
// сумма) — проверьте поля и сохраните ещё раз.", naming the listed keys that differ between the
// record as the dialog showed it and as it is now; "`subject` удалил другой сотрудник; сохранить
// изменения нельзя." when it is gone.
QString conflictSentence(const QString &subject, const json::Value &seen, const json::Value &current,
                         std::initializer_list<KeyName> named);

// `current` with the keys the user changed from `shown` to `edited`: their values, in their places;
// keys the user removed are removed. Everything else stays as it is in `current`, so a colleague's
// change to another key of the same record is kept.
json::Object overlay(const json::Object &current, const json::Object &shown, const json::Object &edited);

} // namespace change
