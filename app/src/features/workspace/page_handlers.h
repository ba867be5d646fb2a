#pragma once

#include "domain/workspace.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/workspace_session.h"
#include "json.h"
#include "workspace_change.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringView>

#include <functional>
#include <optional>

// What the handlers of every section share: the page they act on, the checks before an editing
// dialog opens, and the checks between its answer and the save. They reach the screen only
// through its public seam: the workspace, the saving flag, the dialog host, saveChange and
// showActionMessage.
//
// The handler coroutines keep only locals after their first await (the handlers object may go
// with the page), so the helpers take the page as a guarded pointer instead of reading a member.
class PageHandlers : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(WorkspaceSession *page READ page WRITE setPage NOTIFY pageChanged)

public:
    using QObject::QObject;

    WorkspaceSession *page() const { return m_page; }
    void setPage(WorkspaceSession *page);

signals:
    void pageChanged();

protected:
    // The workspace an editing dialog starts from: none while the page is gone, has no workspace
    // or dialog host, or is read-only. A save running meanwhile is no reason to refuse: the
    // dialog's own save waits for it and applies to what it left.
    static std::optional<Workspace> editableWorkspace(const WorkspaceSession *page);

    // What became of one answer of a dialog: done (the dialog closes), or the reason the dialog
    // shows while it stays open for another try.
    struct Outcome {
        bool done = false;
        QString message;
    };
    using AnswerHandler = std::function<QCoro::Task<Outcome>(json::Value answer)>;
    // Opens the dialog and hands each confirmed answer to `handle` while the dialog waits, busy,
    // with everything typed in place: until an answer is done or the user closes the dialog.
    // True when an answer was done.
    static QCoro::Task<bool> runDialog(QPointer<WorkspaceSession> page, DialogKind::Kind kind,
                                       json::Object inputs, AnswerHandler handle);

    // Makes the change an answer asks for; nothing, with `refusal` set, when the answer itself
    // is refused.
    using ChangeOf =
        std::function<std::optional<change::WorkspaceChange>(const json::Value &answer, QString *refusal)>;
    // runDialog, with each answer saved as the change `changeOf` makes of it. A record the
    // answer creates keeps the id of the first try on every later one, so an answer whose save
    // may have arrived although its answer did not (a cut connection) is never saved twice. A
    // conflict leaves the dialog open with the user's values; the next confirmation is saved over
    // the record as it is now.
    static QCoro::Task<bool> editAndSave(QPointer<WorkspaceSession> page, DialogKind::Kind kind,
                                         json::Object inputs, ChangeOf changeOf);

    // The entry at `index` of the list under `key` of `object`, or of the current snapshot;
    // nothing past the list.
    static std::optional<json::Value> entryAt(const json::Object &object, QStringView key, int index);
    std::optional<json::Value> snapshotEntryAt(QStringView key, int index) const;

    QPointer<WorkspaceSession> m_page;
};
