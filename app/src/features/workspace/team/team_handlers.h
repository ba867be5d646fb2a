#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>

class CrmApi;

// The handlers of the section "Команда и филиалы": inviting a member, adding and editing a branch,
// editing a member. Unlike the snapshot's sections, each change is one server call followed by a
// fresh load of the team, which replaces the page's team; nothing here saves the snapshot, so the
// saving flag does not hold them back. A call that fails keeps its dialog open with the reason and
// everything typed, for another try or for closing. They reach the screen only through its public
// seam: the workspace, the team, the dialog host, the API and showActionMessage.
class TeamHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString invitedNotice = QStringLiteral("Приглашение отправлено");
    static inline const QString locationCreatedNotice = QStringLiteral("Филиал создан");
    static inline const QString locationUpdatedNotice = QStringLiteral("Филиал обновлён");
    static inline const QString memberUpdatedNotice = QStringLiteral("Сотрудник обновлён");

    // Each completes when its dialog is closed and, if confirmed, its server calls have finished.
    // A refused or failed change shows its message in the dialog, which stays open; once a change
    // went through, the dialog closes and the team is loaded again: the notice of the change, or
    // the reload's message when that fails, with the team left as it was.
    QCoro::Task<> inviteMember();
    QCoro::Task<> addLocation();
    // Nothing for a branch or member without a non-empty text "id".
    QCoro::Task<> editLocation(json::Value branch);
    QCoro::Task<> editTeamMember(json::Value member);

    // From the views: "Пригласить сотрудника", "Добавить филиал", and the rows.
    Q_INVOKABLE void startInviteMember();
    Q_INVOKABLE void startAddLocation();
    void startEditLocation(const json::Value &branch);
    void startEditTeamMember(const json::Value &member);
    // The entry at `index` of the page's "members" or "branches"; nothing past the list.
    Q_INVOKABLE void startEditTeamMemberAt(int index);
    Q_INVOKABLE void startEditLocationAt(int index);

    // One server call an answer asks for.
    using Change = std::function<QCoro::Task<>(CrmApi &)>;
    // The call an answer of the dialog asks for; nothing for an answer that is not one.
    using ChangeOf = std::function<std::optional<Change>(const json::Value &answer)>;

private:
    // Opens the dialog and sends each confirmed answer as the call `changeOf` makes of it, exactly
    // once, until one goes through; then a fresh team and the notice.
    static QCoro::Task<> changeAndReload(QPointer<WorkspaceSession> page, DialogKind::Kind kind,
                                         json::Object inputs, ChangeOf changeOf, QString notice);
    // What became of one answer: done when the server took the call, else its message.
    static QCoro::Task<Outcome> sendChange(QPointer<WorkspaceSession> page, std::optional<Change> change);
    static QCoro::Task<> reloadTeam(QPointer<WorkspaceSession> page, QString notice);
};
