#pragma once

#include "core/updates/update_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The offer of one release and the attempt to install it. A mandatory offer cannot be declined;
// after a failed attempt the error shows and "Установить" works again, each attempt in a new
// download folder.
class UpdateDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the update gate")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(bool mandatory READ mandatory CONSTANT)
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)

public:
    UpdateDialogState(UpdateService *service, AppRelease release, QObject *parent = nullptr);

    const AppRelease &release() const { return m_release; }
    // "Доступна версия " and the version.
    QString title() const;
    QString message() const;
    // Trimmed; empty shows no notes line.
    QString notes() const { return m_release.notes.trimmed(); }
    bool mandatory() const { return m_release.mandatory; }
    bool installing() const { return m_installing; }
    // Empty while there is no failure to show.
    QString errorText() const { return m_errorText; }
    // The downloaded share, 0 to 1.
    qreal progress() const;
    // "12,5 из 200,0 МБ" while downloading.
    QString progressText() const;

    // Downloads, verifies and hands the release over; ignored while an attempt runs.
    Q_INVOKABLE void install();

signals:
    void installingChanged();
    void errorTextChanged();
    void progressChanged();
    // A non-mandatory offer is done once the host took the file.
    void closeRequested();

private:
    static QCoro::Task<> runInstall(QPointer<UpdateDialogState> self, QPointer<UpdateService> service,
                                    AppRelease release);
    void setProgress(qint64 received);
    void finish(const QString &errorText);

    QPointer<UpdateService> m_service;
    AppRelease m_release;
    bool m_installing = false;
    QString m_errorText;
    qint64 m_received = 0;
};
