#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>

class CrmApi;

// The handlers of the section "Команда и филиалы": inviting a member, adding and editing a branch,
// editing a member. Unlike the snapshot's sections, each change is one server call followed by a
// fresh load of the team, which replaces the page's team; nothing here saves the snapshot, so the
// saving flag does not hold them back. They reach the screen only through its public seam: the
// workspace, the team, the dialog host, the API and showActionMessage.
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
    // A refusal of the change or of the reload shows its message and leaves the team as it was.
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

private:
    using Change = std::function<QCoro::Task<>(CrmApi &)>;
    // The common tail: the change, a fresh team, then the notice; or the failure's message.
    static QCoro::Task<> changeAndReload(QPointer<OrdersPageState> page, QPointer<CrmApi> api, Change change,
                                         QString notice);
};
