/*
 * Serves update calls from the app on Windows. While an UpdateChannel lives, the messenger passes
 * calls on its channel to handleUpdateMessage() along with the installer the channel owns. That
 * installer starts the PowerShell updater for an archive or opens a file with the shell, and can
 * ask the main window to close, which matters because the updater waits for this process to exit.
 */
#include "update_channel.h"

#include "updater_command.h"

#include <shellapi.h>

namespace host::win32 {

namespace {

std::wstring wide(const std::u16string &text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

std::wstring programPath()
{
    // 32,767 characters and the terminating NUL: the longest path Windows reports.
    std::wstring path(32768, L'\0');
    // A truncated path is reported as the full buffer size, so the check below rejects that as
    // well as 0.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    return path;
}

Win32UpdateInstaller::Win32UpdateInstaller(std::function<HWND()> mainWindow)
    : m_mainWindow(std::move(mainWindow))
{}

bool Win32UpdateInstaller::startUpdater(const std::u16string &archivePath)
{
    const std::wstring program = programPath();
    if (program.empty())
        return false;
    std::optional<std::wstring> command =
        updaterCommandLine(GetCurrentProcessId(), program, wide(archivePath));
    if (!command)
        return false;
    // CreateProcessW may write into the buffer, so it gets a writable copy with its NUL.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command->data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool Win32UpdateInstaller::openFile(const std::u16string &path)
{
    const std::wstring file = wide(path);
    // A NUL would open a shorter path than the one the app checked.
    if (file.find(L'\0') != std::wstring::npos)
        return false;
    // The returned handle is really a number: above 32 means success, so 2, file not found, gives
    // false.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void Win32UpdateInstaller::closeMainWindow()
{
    if (HWND window = m_mainWindow())
        PostMessageW(window, WM_CLOSE, 0, 0);
}

UpdateChannel::UpdateChannel(BinaryMessenger &messenger, std::function<HWND()> mainWindow)
    : m_messenger(messenger)
    , m_installer(std::move(mainWindow))
{
    m_messenger.setMessageHandler(std::string(updateChannelName), [this](std::span<const std::uint8_t> call) {
        return handleUpdateMessage(call, m_installer);
    });
}

UpdateChannel::~UpdateChannel()
{
    // The handler captures this, so it has to go before m_installer does; the messenger must
    // outlive the channel.
    m_messenger.setMessageHandler(std::string(updateChannelName), {});
}

} // namespace host::win32
