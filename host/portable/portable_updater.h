#pragma once

#include "update_call.h"

#include <QString>

#include <functional>
#include <memory>

class PlatformMessenger;

namespace host {

// The update channel on a desktop other than Windows. An archive goes to a detached shell script
// that waits for this process to exit, unpacks the archive into a fresh "crm-update-" folder in
// the temporary folder, copies it over the program's folder and starts the program again; any
// other file is opened with the desktop's default handler.
class PortableUpdateInstaller : public UpdateInstaller {
public:
    // processId and programPath name the process to wait for and the program to replace and
    // restart; closeMainWindow must only queue the close.
    PortableUpdateInstaller(qint64 processId, const QString &programPath,
                            std::function<void()> closeMainWindow);

    bool startUpdater(const std::u16string &archivePath) override;
    bool openFile(const std::u16string &path) override;
    void closeMainWindow() override;

private:
    qint64 m_processId;
    QString m_programPath;
    std::function<void()> m_closeMainWindow;
};

// Installs the update channel's handler on the messenger; the handler keeps the installer alive.
void serveUpdateChannel(PlatformMessenger &messenger, std::shared_ptr<UpdateInstaller> installer);
// Removes it again.
void stopUpdateChannel(PlatformMessenger &messenger);

} // namespace host
