#pragma once

#include "features/workspace/page_handlers.h"
#include "json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handlers of the section "Онлайн-запись": marking every request read, changing the status of
// one request, and the booking settings. Requests go through their own endpoints and are then
// changed in the page's list; the settings are saved with the snapshot. A dialog stays open until
// its answer is sent or saved, and shows why when it is not. They reach the screen only through
// its public seam.
class BookingHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString allReadNotice = QStringLiteral("Все онлайн-записи отмечены прочитанными");
    static inline const QString statusNotice = QStringLiteral("Статус онлайн-записи обновлён");
    static inline const QString settingsSavedNotice = QStringLiteral("Настройки онлайн-записи сохранены");
    static inline const QString settingsMissingNotice =
        QStringLiteral("Настройки онлайн-записи не загружены");

    // Marks every request read on the server, then in the page's list. A refusal or a network
    // failure shows its text and changes nothing.
    QCoro::Task<> markAppointmentsRead();
    // Asks for the new status of `request` and sends it; nothing is sent when the dialog is
    // dismissed or answers the current status, or when the request has no text id or status. A
    // failed call keeps the dialog open with its text.
    QCoro::Task<> changeAppointment(json::Value request);
    // Opens the settings of the snapshot and saves the keys the user changed onto the settings as
    // they are when the save goes out. A change to the settings by someone else since the dialog
    // opened is shown in the dialog first.
    QCoro::Task<> editBookingSettings();

    Q_INVOKABLE void startMarkAppointmentsRead();
    void startChangeAppointment(const json::Value &request);
    // The request at `index` of the page's list; nothing past the list.
    Q_INVOKABLE void startChangeAppointmentAt(int index);
    Q_INVOKABLE void startEditBookingSettings();

private:
    // Sends each new status the status dialog answers for the request `id`.
    static AnswerHandler statusAnswerHandler(QPointer<WorkspaceSession> page, QString id, QString current);
    // Each answer of the settings dialog opened on `shown` as the keys the user changed.
    static ChangeOf settingsChange(const json::Object &shown);
};
