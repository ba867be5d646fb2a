/*
 * Carries out update calls with a shell script and the desktop's file handler, and connects them
 * to the messenger. A message passes through the handler set by serveUpdateChannel into
 * handleUpdateMessage, which calls back into the installer. The script waits for this process to
 * end, so replacing the files depends on the main window closing after startUpdater succeeds.
 */
#include "portable_updater.h"

#include "core/platform/platform_channel.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace host {

namespace {

// The values reach the script as positional parameters, never as part of its text, so no path
// needs quoting. "set -e" stops at the first failure; the program is started only at the end.
constexpr char updaterScript[] = R"sh(set -eu
pid=$1 archive=$2 folder=$3 program=$4
while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
stage=$(mktemp -d "${TMPDIR:-/tmp}/crm-update-XXXXXXXXXXXXXXXX")
unzip -q -o "$archive" -d "$stage"
cp -R "$stage"/. "$folder"/
exec "$program"
)sh";

} // namespace

PortableUpdateInstaller::PortableUpdateInstaller(qint64 processId, const QString &programPath,
                                                 std::function<void()> closeMainWindow)
    : m_processId(processId)
    , m_programPath(programPath)
    , m_closeMainWindow(std::move(closeMainWindow))
{}

bool PortableUpdateInstaller::startUpdater(const std::u16string &archivePath)
{
    const QFileInfo program(m_programPath);
    // The script calls unzip only after this process has exited, when a failure could no longer be
    // reported. Returning false here keeps the program open.
    if (!program.isAbsolute() || QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        return false;
    // With "sh -c", the first argument after the script text becomes $0, so "crm-updater" is just
    // the name and the process id, archive, folder and program become $1 to $4. The shell is
    // detached because it has to outlive this process.
    return QProcess::startDetached(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QString::fromLatin1(updaterScript),
                                    QStringLiteral("crm-updater"), QString::number(m_processId),
                                    QString::fromStdU16String(archivePath), program.absolutePath(),
                                    program.absoluteFilePath()});
}

bool PortableUpdateInstaller::openFile(const std::u16string &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(path)));
}

void PortableUpdateInstaller::closeMainWindow()
{
    // Calling an empty std::function would throw, so without a callback this does nothing.
    if (m_closeMainWindow)
        m_closeMainWindow();
}

void serveUpdateChannel(PlatformMessenger &messenger, std::shared_ptr<UpdateInstaller> installer)
{
    messenger.setMessageHandler(
        QString::fromLatin1(updateChannelName.data(), qsizetype(updateChannelName.size())),
        [installer = std::move(installer)](const QByteArray &call) {
            return platform::toByteArray(handleUpdateMessage(platform::byteSpan(call), *installer));
        });
}

void stopUpdateChannel(PlatformMessenger &messenger)
{
    messenger.setMessageHandler(
        QString::fromLatin1(updateChannelName.data(), qsizetype(updateChannelName.size())), {});
}

} // namespace host
