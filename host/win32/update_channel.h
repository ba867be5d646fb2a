#pragma once

#include "update_call.h"
#include "view_controller.h"

#include <windows.h>

#include <functional>
#include <string>

namespace host::win32 {

// Updates with Windows' means: an archive goes to a hidden PowerShell script (see
// updater_command.h) that takes over once this process has exited; any other file is opened with
// the shell's "open" verb.
class Win32UpdateInstaller : public UpdateInstaller {
public:
    // mainWindow answers the window to close after an archive hand-off.
    explicit Win32UpdateInstaller(std::function<HWND()> mainWindow);

    bool startUpdater(const std::u16string &archivePath) override;
    bool openFile(const std::u16string &path) override;
    void closeMainWindow() override;

private:
    std::function<HWND()> m_mainWindow;
};

// The update channel served on a messenger for as long as this object lives.
class UpdateChannel {
public:
    UpdateChannel(BinaryMessenger &messenger, std::function<HWND()> mainWindow);
    ~UpdateChannel();

    UpdateChannel(const UpdateChannel &) = delete;
    UpdateChannel &operator=(const UpdateChannel &) = delete;

private:
    BinaryMessenger &m_messenger;
    Win32UpdateInstaller m_installer;
};

// The running executable's full path; empty when it cannot be read or exceeds 32,767 characters.
std::wstring programPath();

} // namespace host::win32
