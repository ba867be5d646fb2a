// The Windows host under Wine: windows, DPI, title-bar theme, the update channel with its
// command line, the resources, and the program's start and exit codes.
//
// tst_win32_host.exe [group]    runs one group of tests, or all of them
// tst_win32_host.exe dpi-child  (internal) checks the main window at the DPI the parent set
#include "console.h"
#include "main_window.h"
#include "test_embedding.h"
#include "test_harness.h"
#include "update_call.h"
#include "updater_command.h"
#include "win32_window.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <winver.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using host::win32::MainWindow;
using host::win32::Win32Window;
using testing::TestEmbedding;

namespace {

const std::string updateChannel(host::updateChannelName);
constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Window tests read this to see whether Win32Window still holds its class: it is expected to be
// true from the first window created until the last window object is gone. GetClassInfoExW
// requires cbSize to be filled in beforehand.
bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::className(), &info) != 0;
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Rectangles are compared as text so that a failed check shows position and size at once: left
// 100, top 120, right 1060, bottom 840 reads "(100, 120) 960x720".
std::string showRect(const RECT &rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ") " +
           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// The child's rectangle in its parent's client coordinates.
RECT childRect(HWND child)
{
    RECT rect = windowRect(child);
    // A RECT is laid out as two POINTs, so the count of 2 converts both corners in one call.
    // HWND_DESKTOP as the source means the input is in screen coordinates, which is what
    // GetWindowRect gives.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// Passing no value deletes the entry, which is how a test sets up the "value missing" case. The
// write goes to the current user's registry and outlives the process, so a group that changes a
// setting has to put it back at its end.
void setDword(const wchar_t *key, const wchar_t *name, std::optional<DWORD> value)
{
    if (value)
        RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &*value, sizeof(DWORD));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
}

platform::MethodCall openInstaller(const std::string &path)
{
    return {"openInstaller", platform::EncodableMap{{std::string("path"), path}}};
}

// Makes two nested folders: an outer one made unique by process id and tick count, and inside it
// one with exactly the given name. Tests depend on that inner name, for instance for a dot or a
// quote in it. GetTempPathW ends its answer with a backslash, so none is added after base.
std::wstring temporaryFolder(const std::wstring &name)
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"crm-host-test-" + std::to_wstring(GetCurrentProcessId()) +
                          L"-" + std::to_wstring(GetTickCount64());
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring ownPath()
{
    // 32768 characters hold the longest path Windows allows, so paths beyond MAX_PATH are not cut
    // short.
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return std::wstring(path, length);
}

std::wstring ownFolder()
{
    // The result has no trailing backslash; callers add their own before a file name.
    const std::wstring path = ownPath();
    return path.substr(0, path.find_last_of(L'\\'));
}

// The defaults describe a program that could not be started. The exit code means something only
// when finished is true: after a timeout it is STILL_ACTIVE (259), because the process is still
// running.
struct ProcessResult {
    bool finished = false;
    DWORD exitCode = 0;
    DWORD processId = 0;
};

// Runs the program with the command line and waits for it, up to two minutes.
ProcessResult runProcess(const std::wstring &program, std::wstring commandLine)
{
    // The command line is taken by value because CreateProcessW may write into that buffer. The
    // program is named separately, so the first word of the command line is only what the child
    // sees as its own name and need not be a full path.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ProcessResult result;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return result;
    // Kept after the process has ended because the archive hand-off test needs it to rebuild the
    // updater command, which names the process to wait for.
    result.processId = process.dwProcessId;
    result.finished = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// A file that is missing or cannot be opened reads as an empty string, so the caller's comparison
// fails instead of this helper. Binary mode keeps line endings as they were written.
std::string readFile(const std::wstring &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool contains(const std::vector<std::string> &items, const std::string &item)
{
    for (const auto &candidate : items) {
        if (candidate == item)
            return true;
    }
    return false;
}

// Uses the same splitting rules that Windows programs commonly apply to their command line. If
// splitting fails, the null array gives an empty list, and LocalFree accepts null. An empty
// command line does not give an empty list: CommandLineToArgvW answers the program's own path for
// it.
std::vector<std::wstring> splitCommandLine(const std::wstring &commandLine)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> out(arguments, arguments + (arguments ? count : 0));
    LocalFree(arguments);
    return out;
}

// Replaces the function this program imports from the DLL, for the rest of the run; answers the
// original. The host calls the desktop window manager through that import like any program does.
void *replaceImport(const char *dll, const char *function, void *replacement)
{
    // A module handle is the address where the image is loaded, and the offsets in its headers are
    // relative to that address. That is why base is added to each of them below.
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The import table has one descriptor per DLL and no stored count; a descriptor whose Name is
    // zero ends it.
    for (auto *entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<const char *>(base + entry->Name), dll) != 0)
            continue;
        // The two arrays run in parallel: the first still holds the function names, while the
        // loader has overwritten the second with the functions' addresses. The name is looked up
        // in one and the address replaced in the other, so both pointers must advance together.
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by number has no name entry, so following its value as an offset would
            // read unrelated memory.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            // The table may sit in read-only memory, so the page is opened for the one write and
            // then given back its earlier protection. The last call passes the same variable as
            // its output because VirtualProtect fails without a place to store the old value.
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof(void *), PAGE_READWRITE, &protection);
            void *original = reinterpret_cast<void *>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void *), protection, &protection);
            return original;
        }
    }
    // Reached when the program does not import that function from that DLL by name. Callers must
    // check for it, as nothing has been replaced then.
    return nullptr;
}

struct DwmCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
// Global because the replacement is a plain function pointer and cannot carry state of its own.
// Tests clear it right before the step whose calls they count.
std::vector<DwmCall> dwmCalls;

// The signature and calling convention must match DwmSetWindowAttribute, since callers reach this
// through the import slot without knowing. A value that is not the size of a BOOL is recorded as
// -1, which equals neither TRUE nor FALSE and so fails the comparison later.
HRESULT WINAPI recordDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    dwmCalls.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1});
    return S_OK;
}

} // namespace

TEST_GROUP(window_class)
{
    // Holds only while no other Win32Window object in the process has a window, so each group must
    // have let go of its windows before this one runs.
    CHECK(!classRegistered());
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    CHECK(first->create(L"first", {10, 10}, {300, 200}));
    CHECK(second->create(L"second", {20, 20}, {300, 200}));
    CHECK(classRegistered());
    first.reset();
    CHECK(classRegistered()); // the second window still uses it
    second.reset();
    CHECK(!classRegistered());

    // Closed by the user, the window goes; the class stays until its object goes too.
    auto closed = std::make_unique<Win32Window>();
    CHECK(closed->create(L"closed", {10, 10}, {300, 200}));
    // SendMessageW returns after the window procedure has handled the message, so the handle can
    // be checked right away without running a message loop.
    SendMessageW(closed->handle(), WM_CLOSE, 0, 0);
    CHECK(closed->handle() == nullptr);
    CHECK(classRegistered());
    closed.reset();
    CHECK(!classRegistered());

    // Creating again replaces the object's window.
    Win32Window again;
    CHECK(again.create(L"again", {10, 10}, {300, 200}));
    // Remembered before the second create, because afterwards the object knows only its new
    // window.
    HWND previous = again.handle();
    CHECK(again.create(L"again", {10, 10}, {300, 200}));
    CHECK(!IsWindow(previous));
    CHECK(IsWindow(again.handle()));
}

TEST_GROUP(window_creation_failure)
{
    {
        // A window whose creation message refuses is no window at all.
        struct RefusingWindow : Win32Window {
            // Answering -1 to WM_CREATE makes Windows destroy the window and CreateWindowExW
            // return null. Other messages go to the base class, so nothing else about creation
            // differs from a normal window.
            LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
            {
                return message == WM_CREATE ? -1
                                            : Win32Window::messageHandler(window, message, wparam, lparam);
            }
        };
        RefusingWindow refusing;
        CHECK(!refusing.create(L"refusing", {10, 10}, {300, 200}));
        CHECK(refusing.handle() == nullptr);

        struct FailingHook : Win32Window {
            // Here the window procedure refuses nothing; only the hook reports failure, and create
            // must pass that on as its own result.
            bool onCreate() override { return false; }
        };
        FailingHook failing;
        CHECK(!failing.create(L"failing", {10, 10}, {300, 200}));
    }

    for (const TestEmbedding::Failure failure :
         {TestEmbedding::Failure::NoController, TestEmbedding::Failure::NoView}) {
        TestEmbedding embedding;
        embedding.failure = failure;
        // The embedding is told to fail before the window is built, once for the controller and
        // once for its view. Either failure has to surface as a failed create.
        auto window = std::make_unique<MainWindow>(embedding, host::win32::EngineProject{L"data", {}});
        CHECK(!window->create(L"CRM Velmora", {10, 10}, {1280, 720}));
        window.reset();
        // Also shows that a half-built window gives up its class. The refusing and failing windows
        // above live in a block of their own so that they are gone by now; otherwise the class
        // could still be registered on their account.
        CHECK(!classRegistered());
    }
}

TEST_GROUP(window_messages)
{
    Win32Window window;
    CHECK(window.create(L"messages", {10, 10}, {640, 480}));
    HWND handle = window.handle();

    // A DPI change takes the system's suggested rectangle as it is.
    RECT suggested{100, 120, 100 + 960, 120 + 720};
    // The message carries the new DPI in both halves of wparam and a pointer to the suggested
    // rectangle in lparam. At 144 DPI the scale is 144 / 96 = 1.5, so the 640x480 window is
    // offered 960x720.
    CHECK_EQ(SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)),
             0);
    CHECK_EQ(showRect(windowRect(handle)), showRect(suggested));

    // Child content covers the client area, and still does after a resize.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    // The child starts under HWND_MESSAGE with a size of 10x10, so the checks pass only if this
    // call both moves it into the window and resizes it.
    window.setChildContent(child);
    CHECK(GetParent(child) == handle);
    RECT client = window.clientArea();
    CHECK_EQ(showRect(childRect(child)), showRect(client));
    SetWindowPos(handle, nullptr, 0, 0, 700, 400, SWP_NOMOVE | SWP_NOZORDER);
    // Read again because the 700x400 set above is the outer size; the client area is what remains
    // inside the frame.
    client = window.clientArea();
    CHECK_EQ(showRect(childRect(child)), showRect(client));

    // Activation hands the keyboard focus to the child.
    window.show();
    // Focus is first put on the top-level window itself, so that finding it on the child
    // afterwards can only come from handling WM_ACTIVATE. The window is shown beforehand.
    SetFocus(handle);
    SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(GetFocus() == child);

    // Quit-on-close ends the message loop with code 0.
    window.setQuitOnClose(true);
    window.destroy();
    MSG message{};
    // Taking the quit message out of the queue also keeps it from reaching the message loops of
    // later groups, which run on the same thread.
    CHECK(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    CHECK_EQ(message.message, UINT(WM_QUIT));
    CHECK_EQ(message.wParam, WPARAM(0));
}

TEST_GROUP(main_window)
{
    TestEmbedding embedding;
    auto window = std::make_unique<MainWindow>(embedding, host::win32::EngineProject{L"data", {"one"}});
    CHECK(window->create(L"CRM Velmora", {10, 10}, {1280, 720}));
    HWND handle = window->handle();
    // Valid only until the window is closed. The checks after WM_CLOSE therefore read
    // embedding.observations, which outlives the controller.
    testing::TestViewController *controller = embedding.controller;
    if (!CHECK(controller != nullptr))
        return;

    wchar_t title[64]{};
    GetWindowTextW(handle, title, 64);
    CHECK_EQ(std::wstring(title), std::wstring(L"CRM Velmora"));
    CHECK_EQ(GetWindowLongPtrW(handle, GWL_STYLE) & LONG_PTR(WS_OVERLAPPEDWINDOW),
             LONG_PTR(WS_OVERLAPPEDWINDOW));
    CHECK_EQ(GetClassLongPtrW(handle, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW),
             ULONG_PTR(CS_HREDRAW | CS_VREDRAW));
    CHECK(GetClassLongPtrW(handle, GCLP_HICON) != 0);

    // Created hidden, with the view inside it and the channel served, then shown with its first frame.
    CHECK(!IsWindowVisible(handle));
    CHECK(GetParent(controller->view()) == handle);
    CHECK(controller->testMessenger().hasHandler(updateChannel));
    // Creation asks for exactly one redraw. The request matters because the window stays hidden
    // until a first frame is drawn, and without it nothing might cause that frame.
    CHECK_EQ(embedding.observations.redraws, 1);
    // The frame arrives only when messages are processed, so the checks above see the window
    // before it and those below see it afterwards. The two visibility observations show that
    // drawing the frame is what made the window appear.
    testing::pumpMessages();
    CHECK(embedding.observations.framesDrawn);
    CHECK(!embedding.observations.windowVisibleBeforeFrame);
    CHECK(embedding.observations.windowVisibleAfterFrame);
    CHECK(IsWindowVisible(handle));

    // The view covers the client area after a resize.
    SetWindowPos(handle, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    RECT client = window->clientArea();
    CHECK_EQ(showRect(childRect(controller->view())), showRect(client));

    // The engine sees every message first and may answer it itself.
    embedding.observations.claimedMessage = WM_APP + 7;
    embedding.observations.claimedResult = 1234;
    CHECK_EQ(SendMessageW(handle, WM_APP + 7, 0, 0), LRESULT(1234));
    SendMessageW(handle, WM_FONTCHANGE, 0, 0);
    CHECK_EQ(embedding.observations.fontReloads, 1);

    // The channel is wired to the update call.
    const platform::MethodReply wrongName =
        controller->testMessenger().call(updateChannel, {"OpenInstaller", {}});
    // The name differs from openInstaller only in its first letter. The reply shows that a handler
    // answered and that names are matched with case, without starting an installer.
    CHECK(wrongName.kind == platform::MethodReply::Kind::NotImplemented);

    // Closing releases the channel before the engine.
    SendMessageW(handle, WM_CLOSE, 0, 0);
    CHECK(!IsWindow(handle));
    CHECK(embedding.observations.controllerDestroyed);
    // Recorded while the controller was shutting down, so it tests the order of release and not
    // only that the handler is gone in the end.
    CHECK(!embedding.observations.channelServedAtShutdown);
    CHECK(window->viewController() == nullptr);
    window.reset();
    CHECK(!classRegistered());
}

TEST_GROUP(title_bar_theme)
{
    // Done before any window is created, so that calls made during creation are recorded as well.
    // The real function is kept to be put back at the end of the group.
    void *original = replaceImport("dwmapi.dll", "DwmSetWindowAttribute",
                                   reinterpret_cast<void *>(&recordDwmSetWindowAttribute));
    if (!CHECK(original != nullptr))
        return;

    struct Case {
        const char *name;
        std::optional<DWORD> appsUseLightTheme;
        std::optional<BOOL> dark; // absent: the title bar is left alone
    };
    // The setting says whether apps use the light theme, so it is the inverse of the expected
    // value: 0 gives TRUE for dark and 1 gives FALSE. With the value missing, no call at all is
    // expected.
    for (const Case &item : {Case{"dark app theme", 0, TRUE}, Case{"light app theme", 1, FALSE},
                             Case{"value missing", std::nullopt, std::nullopt}}) {
        std::printf("   %s\n", item.name);
        // Set before the window is created, because creation is when the theme is first applied.
        setDword(personalizeKey, L"AppsUseLightTheme", item.appsUseLightTheme);
        dwmCalls.clear();
        Win32Window window;
        CHECK(window.create(L"theme", {10, 10}, {300, 200}));
        CHECK_EQ(dwmCalls.size(), std::size_t(item.dark ? 1 : 0));
        // A failed CHECK does not leave the function, so the size is tested again before the first
        // entry is read.
        if (item.dark && dwmCalls.size() == 1) {
            CHECK(dwmCalls[0].window == window.handle());
            CHECK_EQ(dwmCalls[0].attribute, DWORD(20));
            CHECK_EQ(dwmCalls[0].value, *item.dark);
        }
    }

    // Switching the Windows app theme while the window is open takes effect at once.
    setDword(personalizeKey, L"AppsUseLightTheme", 1);
    Win32Window window;
    CHECK(window.create(L"theme", {10, 10}, {300, 200}));
    setDword(personalizeKey, L"AppsUseLightTheme", 0);
    // Drops the call made while the window was created under the light theme, leaving only what
    // the message itself causes.
    dwmCalls.clear();
    CHECK_EQ(SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    CHECK_EQ(dwmCalls.size(), std::size_t(1));
    if (dwmCalls.size() == 1) {
        CHECK_EQ(dwmCalls[0].attribute, DWORD(20));
        CHECK_EQ(dwmCalls[0].value, TRUE);
    }

    setDword(personalizeKey, L"AppsUseLightTheme", std::nullopt);
    // Later groups create windows too and need the real function behind the import again.
    replaceImport("dwmapi.dll", "DwmSetWindowAttribute", original);
}

TEST_GROUP(updater_command)
{
    using host::win32::updaterCommandLine;
    // The process id 4242 must match the one passed to updaterCommandLine below. The script stops
    // at the first error and waits for that process to end before anything is unpacked, since
    // Windows does not let a running program's file be overwritten.
    const std::wstring prefix = L"powershell.exe -NoProfile -NonInteractive -WindowStyle Hidden -Command \""
                                L"$ErrorActionPreference='Stop';$stage=Join-Path $env:TEMP "
                                L"('crm-update-'+[guid]::NewGuid().ToString('N'));Wait-Process -Id 4242 "
                                L"-ErrorAction SilentlyContinue;";
    struct Case {
        const char *name;
        std::wstring program;
        std::wstring archive;
        std::wstring expected; // after the common prefix
    };
    // PowerShell accepts the curly single quotes as string delimiters as well as the plain one,
    // and doubling a delimiter makes it part of the text. So O'Brien becomes O''Brien, and a curly
    // quote is doubled with itself. Forward slashes stay as given, but the last one still
    // separates the folder from the program.
    const Case cases[] = {
        {"apostrophe in the program folder", L"C:\\Program Files\\O'Brien\\crm_velmora.exe",
         L"C:\\Users\\Ann\\AppData\\Local\\Temp\\crm-update-ab12/Velmora 0.3.4.zip",
         L"Expand-Archive -LiteralPath 'C:\\Users\\Ann\\AppData\\Local\\Temp\\crm-update-ab12/Velmora "
         L"0.3.4.zip'"
         L" -DestinationPath $stage -Force;Copy-Item -Path (Join-Path $stage '*') -Destination "
         L"'C:\\Program Files\\O''Brien' -Recurse -Force;Start-Process -FilePath "
         L"'C:\\Program Files\\O''Brien\\crm_velmora.exe';\""},
        {"right single quotation mark in the folders", L"C:\\Users\\O\u2019Brien\\Apps\\crm_velmora.exe",
         L"C:\\Users\\O\u2019Brien\\AppData\\Local\\Temp\\crm-update-1\\u.ZIP",
         L"Expand-Archive -LiteralPath "
         L"'C:\\Users\\O\u2019\u2019Brien\\AppData\\Local\\Temp\\crm-update-1\\u.ZIP'"
         L" -DestinationPath $stage -Force;Copy-Item -Path (Join-Path $stage '*') -Destination "
         L"'C:\\Users\\O\u2019\u2019Brien\\Apps' -Recurse -Force;Start-Process -FilePath "
         L"'C:\\Users\\O\u2019\u2019Brien\\Apps\\crm_velmora.exe';\""},
        {"every quote PowerShell knows, and a forward slash before the program",
         L"D:\\a'\u2018\u2019\u201A\u201B/crm_velmora.exe", L"D:\\x.zip",
         L"Expand-Archive -LiteralPath 'D:\\x.zip' -DestinationPath $stage -Force;Copy-Item -Path (Join-Path "
         L"$stage "
         L"'*') -Destination 'D:\\a''\u2018\u2018\u2019\u2019\u201A\u201A\u201B\u201B' -Recurse "
         L"-Force;Start-Process "
         L"-FilePath 'D:\\a''\u2018\u2018\u2019\u2019\u201A\u201A\u201B\u201B/crm_velmora.exe';\""},
    };
    for (const Case &item : cases) {
        std::printf("   %s\n", item.name);
        const std::optional<std::wstring> command = updaterCommandLine(4242, item.program, item.archive);
        if (!CHECK(command.has_value()))
            continue;
        CHECK_EQ(*command, prefix + item.expected);

        // Windows splits it into powershell.exe, its five options and the script as one argument.
        const std::vector<std::wstring> arguments = splitCommandLine(*command);
        // One program name, five options and one script make seven. More would mean that something
        // in the paths had ended the quoted script early.
        if (!CHECK_EQ(arguments.size(), std::size_t(7)))
            continue;
        CHECK_EQ(arguments[0], std::wstring(L"powershell.exe"));
        CHECK_EQ(arguments[1], std::wstring(L"-NoProfile"));
        CHECK_EQ(arguments[2], std::wstring(L"-NonInteractive"));
        CHECK_EQ(arguments[3], std::wstring(L"-WindowStyle"));
        CHECK_EQ(arguments[4], std::wstring(L"Hidden"));
        CHECK_EQ(arguments[5], std::wstring(L"-Command"));
        // The first double quote in the prefix opens the script, so the text starts one character
        // after it. The closing quote at the very end is cut on the next line, because splitting
        // removes both.
        const std::wstring script = (prefix + item.expected).substr(prefix.find(L'"') + 1);
        CHECK_EQ(arguments[6], script.substr(0, script.size() - 1));
    }

    // Texts that would end the script early, and a program path without a folder, build nothing.
    CHECK(!updaterCommandLine(1, L"C:\\app\\crm_velmora.exe", L"C:\\a\"b.zip"));
    // The length is given because a string built from the pointer alone would stop at the NUL.
    // C:\a, the NUL and b.zip make 4 + 1 + 5 = 10 characters.
    CHECK(!updaterCommandLine(1, L"C:\\app\\crm_velmora.exe", std::wstring(L"C:\\a\0b.zip", 10)));
    CHECK(!updaterCommandLine(1, L"crm_velmora.exe", L"C:\\x.zip"));
}

TEST_GROUP(update_channel)
{
    // Opening a file through the shell can involve COM, which has to be initialized on the calling
    // thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TestEmbedding embedding;
    MainWindow window(embedding, host::win32::EngineProject{L"data", {}});
    CHECK(window.create(L"CRM Velmora", {10, 10}, {1280, 720}));
    testing::pumpMessages();
    testing::TestMessenger &messenger = embedding.controller->testMessenger();

    // An existing file of a kind nothing is registered for.
    const std::wstring folder = temporaryFolder(L"crm-update-1.2");
    const std::wstring unknown = folder + L"\\update.velmora-unknown";
    // Creates an empty file and closes it at once. It has to exist, or this case would fail for
    // the same reason as the missing installer.
    CloseHandle(CreateFileW(unknown.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    struct Case {
        const char *name;
        std::string path;
        platform::MethodReply expected;
    };
    // Each path fails in its own way. A dot in the folder crm-update-1.2 must not pass for a file
    // extension. Cut off at its NUL, the 24-character path would name Notepad and might open it.
    // The .zip path takes the updater route, as its different message shows, and is refused there
    // for its double quote.
    const Case cases[] = {
        {"file the shell cannot open", harness::utf8(unknown),
         platform::MethodReply::error("open_failed", "Unable to open the Windows installer")},
        {"missing installer", harness::utf8(folder) + "\\missing-setup.exe",
         platform::MethodReply::error("open_failed", "Unable to open the Windows installer")},
        {"dotted folder, file without extension", harness::utf8(folder) + "\\missing",
         platform::MethodReply::error("open_failed", "Unable to open the Windows installer")},
        {"NUL inside the path", std::string("C:\\windows\\notepad.exe\0x", 24),
         platform::MethodReply::error("open_failed", "Unable to open the Windows installer")},
        {"archive path with a double quote", "C:\\a\"b.zip",
         platform::MethodReply::error("open_failed", "Unable to start the Windows updater")},
    };
    for (const Case &item : cases) {
        std::printf("   %s\n", item.name);
        CHECK(messenger.call(updateChannel, openInstaller(item.path)) == item.expected);
    }
    // None of them ends the program.
    testing::pumpMessages();
    CHECK(IsWindow(window.handle()));
    DeleteFileW(unknown.c_str());
}

TEST_GROUP(arguments)
{
    using host::win32::utf8FromUtf16;
    CHECK_EQ(utf8FromUtf16(L"plain"), std::string("plain"));
    CHECK_EQ(utf8FromUtf16(L"\u041f\u0440\u0438\u0432\u0435\u0442"),
             std::string("\u041f\u0440\u0438\u0432\u0435\u0442"));
    // This character takes two UTF-16 units, a surrogate pair, and must come out as one four-byte
    // UTF-8 sequence and not as two separate ones.
    CHECK_EQ(utf8FromUtf16(L"\U0001F600"), std::string("\xF0\x9F\x98\x80"));
    // Half a surrogate pair is not valid text and makes the whole result empty. The next check
    // shows that the valid letters around it are not kept either.
    CHECK_EQ(utf8FromUtf16(std::wstring(1, wchar_t(0xD800))), std::string());
    CHECK_EQ(utf8FromUtf16(std::wstring(L"a") + wchar_t(0xDC00) + L"b"), std::string());
    CHECK_EQ(utf8FromUtf16(L""), std::string());
}

TEST_GROUP(resources)
{
    const std::wstring path = ownPath();
    // The resources are read from this test program itself, so they have to be linked into it. A
    // size of zero means there is no version information, and the check below then stops before
    // using the empty buffer.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    std::vector<BYTE> info(size);
    if (!CHECK(size && GetFileVersionInfoW(path.c_str(), 0, size, info.data())))
        return;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length))) {
        CHECK_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(3, 0)));
        CHECK_EQ(fixed->dwFileVersionLS, DWORD(MAKELONG(6, 3)));
        CHECK_EQ(fixed->dwProductVersionMS, DWORD(MAKELONG(3, 0)));
        CHECK_EQ(fixed->dwProductVersionLS, DWORD(MAKELONG(6, 3)));
    }
    // VerQueryValueW answers with a pointer into info, so the text is copied out. A missing entry
    // gives a visible marker, which makes the failed comparison easy to read.
    auto text = [&](const wchar_t *name) {
        wchar_t *value = nullptr;
        UINT chars = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void **>(&value), &chars) || !value)
            return std::wstring(L"(missing)");
        return std::wstring(value);
    };
    CHECK_EQ(text(L"FileVersion"), std::wstring(L"0.3.3+6"));
    CHECK_EQ(text(L"ProductVersion"), std::wstring(L"0.3.3+6"));
    CHECK_EQ(text(L"ProductName"), std::wstring(L"CRM Velmora"));
    CHECK_EQ(text(L"FileDescription"), std::wstring(L"CRM Velmora"));
    CHECK_EQ(text(L"InternalName"), std::wstring(L"crm_velmora"));
    CHECK_EQ(text(L"OriginalFilename"), std::wstring(L"crm_velmora.exe"));

    CHECK(FindResourceW(nullptr, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr);
    // Finding the group shows only that the entry exists; loading it at 32x32 shows that the image
    // data can be used too.
    CHECK(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0) != nullptr);

    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (CHECK(manifest != nullptr)) {
        const auto *data = static_cast<const char *>(LockResource(LoadResource(nullptr, manifest)));
        // Resource data has no terminating NUL, so the length must come from SizeofResource.
        const std::string text(data, SizeofResource(nullptr, manifest));
        CHECK(text.find("level=\"asInvoker\"") != std::string::npos);
        CHECK(text.find(">PerMonitorV2<") != std::string::npos);
        CHECK(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
    }
    // Checks that the manifest took effect and is not merely present. Both per-monitor versions
    // report this same value, so version 2 is confirmed only by the text search above.
    CHECK_EQ(int(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())),
             int(DPI_AWARENESS_PER_MONITOR_AWARE));
}

// The main window at each DPI, each in a new process, which is when Wine reads the setting.
TEST_GROUP(dpi)
{
    for (const DWORD dpi : {96u, 144u, 192u}) {
        std::printf("   %lu DPI\n", dpi);
        // Written before the child starts, since a process already running would keep its old DPI.
        // The child gets the same number on its command line and compares it with what the monitor
        // reports.
        setDword(L"Control Panel\\Desktop", L"LogPixels", dpi);
        const ProcessResult child =
            runProcess(ownPath(), L"tst_win32_host.exe dpi-child " + std::to_wstring(dpi));
        CHECK(child.finished);
        CHECK_EQ(child.exitCode, DWORD(0));
    }
    // 96 DPI is the ordinary 100% scale, and the setting would otherwise remain at 192 for
    // programs started later.
    setDword(L"Control Panel\\Desktop", L"LogPixels", 96);
}

static int dpiChild(unsigned int dpi)
{
    // Positions and sizes are passed to create at 96 DPI and scaled by dpi / 96. At 144 the origin
    // 10 becomes 15 and 1280x720 becomes 1920x1080. Multiplying before dividing keeps the
    // whole-number arithmetic exact for the three DPIs used.
    const unsigned int origin = 10 * dpi / 96;
    TestEmbedding embedding;
    MainWindow window(embedding, host::win32::EngineProject{L"data", {}});
    // Confirms first that the setting reached this process; if it did not, the size checks below
    // would say nothing about scaling.
    CHECK_EQ(host::win32::monitorDpi(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST)), dpi);
    CHECK(window.create(L"CRM Velmora", {10, 10}, {1280, 720}));
    const RECT expected{LONG(origin), LONG(origin), LONG(origin + 1280 * dpi / 96),
                        LONG(origin + 720 * dpi / 96)};
    CHECK_EQ(showRect(windowRect(window.handle())), showRect(expected));

    testing::pumpMessages();
    SetWindowPos(window.handle(), nullptr, 0, 0, 1000 * dpi / 96, 700 * dpi / 96, SWP_NOMOVE | SWP_NOZORDER);
    CHECK_EQ(showRect(childRect(embedding.controller->view())), showRect(window.clientArea()));
    // Becomes the exit code of the child process, so the parent sees zero only when every check
    // here has passed.
    return harness::failures;
}

// The whole program: exit codes, what the engine is given, and the archive hand-off.
TEST_GROUP(program)
{
    const std::wstring program = ownFolder() + L"\\crm_velmora_test.exe";
    const std::wstring reportPath = temporaryFolder(L"reports") + L"\\report.txt";
    // Child processes inherit this program's environment, which is how the report path, the mode
    // and the call path reach the program under test.
    SetEnvironmentVariableW(L"CRM_TEST_REPORT", reportPath.c_str());

    for (const wchar_t *mode : {L"no-controller", L"no-view"}) {
        std::printf("   %s\n", harness::utf8(mode).c_str());
        SetEnvironmentVariableW(L"CRM_TEST_MODE", mode);
        const ProcessResult result = runProcess(program, L"crm_velmora_test.exe");
        CHECK(result.finished);
        CHECK_EQ(result.exitCode, DWORD(1));
        const std::vector<std::string> report = lines(readFile(reportPath));
        // Without a controller or a view there is no first frame, so the program must end with
        // code 1 without having shown its window.
        CHECK(!contains(report, "visible-after-frame=1"));
        CHECK(contains(report, "exit=1"));
    }

    std::printf("   closed after the first frame, with arguments\n");
    SetEnvironmentVariableW(L"CRM_TEST_MODE", L"close");
    // An unpaired surrogate cannot be converted to UTF-8. The report expects it as an empty
    // argument, so it still holds its place in the list.
    const std::wstring lone(1, wchar_t(0xD800));
    ProcessResult result =
        runProcess(program, L"crm_velmora_test.exe plain \"\u041f\u0440\u0438\u0432\u0435\u0442 "
                            L"\u043c\u0438\u0440\" O\u2019Brien " +
                                lone);
    CHECK(result.finished);
    CHECK_EQ(result.exitCode, DWORD(0));
    std::string report = readFile(reportPath);
    // The report is compared as a whole, which fixes the order of events as well: hidden before
    // the frame, visible after it, and the exit code last. Nothing left from the two earlier runs
    // may remain in it.
    CHECK_EQ(report,
             std::string("visible-before-frame=0\nvisible-after-frame=1\ndata-folder=data\n"
                         "argument=plain\nargument=\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n"
                         "argument=O\u2019Brien\nargument=\nexit=0\n"));

    std::printf("   installer the shell cannot open\n");
    SetEnvironmentVariableW(L"CRM_TEST_MODE", L"call");
    SetEnvironmentVariableW(L"CRM_TEST_CALL_PATH", L"C:\\nowhere\\crm-update-0.3.4\\setup.velmora-unknown");
    result = runProcess(program, L"crm_velmora_test.exe");
    CHECK_EQ(result.exitCode, DWORD(0));
    CHECK(contains(lines(readFile(reportPath)),
                   "reply=error open_failed Unable to open the Windows installer"));

    // The archive hand-off from a folder whose name needs quoting: the program, with a stand-in
    // powershell.exe beside it that records how it was started.
    std::printf("   archive hand-off\n");
    // Has both a curly and a plain apostrophe, so both kinds of doubling are needed in one path.
    const std::wstring folder = temporaryFolder(L"O\u2019Brien's Apps");
    // The copy runs from this folder under the program's normal name, so the updater command must
    // refer to this path and not to the place the file was copied from.
    const std::wstring copied = folder + L"\\crm_velmora.exe";
    CHECK(CopyFileW(program.c_str(), copied.c_str(), FALSE));
    // When a program starts another by its bare name, Windows looks in the starting program's own
    // folder first, so this copy is found before the real PowerShell.
    CHECK(CopyFileW((ownFolder() + L"\\powershell.exe").c_str(), (folder + L"\\powershell.exe").c_str(),
                    FALSE));
    const std::wstring recordPath = folder + L"\\updater-command.txt";
    // The extension is in capitals and a forward slash comes before the file name; the path must
    // still be recognized as an archive and passed on unchanged.
    const std::wstring archive = L"C:\\users\\Public\\Temp\\crm-update-7f/CRM Velmora 0.3.4.ZIP";
    SetEnvironmentVariableW(L"CRM_TEST_UPDATER_RECORD", recordPath.c_str());
    SetEnvironmentVariableW(L"CRM_TEST_CALL_PATH", archive.c_str());
    // The mode is still "call" from the installer case above, so the program makes the same
    // channel call, now with the archive path.
    result = runProcess(copied, L"crm_velmora.exe");
    CHECK(result.finished);
    CHECK_EQ(result.exitCode, DWORD(0));
    report = readFile(reportPath);
    CHECK(contains(lines(report), "reply=success"));
    CHECK(contains(lines(report), "exit=0"));

    // The updater is a process of its own and may write its record after the program has exited.
    // The wait is at most 600 times 100 ms, one minute, and ends as soon as the file exists.
    for (int waited = 0; GetFileAttributesW(recordPath.c_str()) == INVALID_FILE_ATTRIBUTES && waited < 600;
         ++waited)
        Sleep(100);
    const std::string record = readFile(recordPath);
    // Rebuilt with the id of the process that has just ended, so a match shows that the program
    // told the updater to wait for the program itself.
    const std::optional<std::wstring> expected =
        host::win32::updaterCommandLine(result.processId, copied, archive);
    CHECK(expected.has_value());
    CHECK_EQ(record, harness::utf8(expected.value_or(L"")));
    const std::vector<std::wstring> arguments = splitCommandLine(expected.value_or(L""));
    // If no command could be built, splitting the empty text gives only this program's path, so
    // the size check fails and the seventh argument is not read.
    if (CHECK_EQ(arguments.size(), std::size_t(7))) {
        CHECK(arguments[6].find(L"Wait-Process -Id " + std::to_wstring(result.processId) +
                                L" -ErrorAction SilentlyContinue;") != std::wstring::npos);
        // Only the last folder name contains quotes, so the part before it is taken over as it is
        // and the doubled form of O’Brien's Apps is written out by hand.
        CHECK(arguments[6].find(L"-Destination '" + folder.substr(0, folder.rfind(L'\\')) +
                                L"\\O\u2019\u2019Brien''s Apps' ") != std::wstring::npos);
    }

    // A null value removes the variable, so that processes started later do not inherit this
    // group's settings.
    for (const wchar_t *name :
         {L"CRM_TEST_REPORT", L"CRM_TEST_MODE", L"CRM_TEST_CALL_PATH", L"CRM_TEST_UPDATER_RECORD"})
        SetEnvironmentVariableW(name, nullptr);
}

int main(int argc, char **argv)
{
    // Handled before the harness sees the arguments, because dpi-child is not a test group; it
    // runs in the separate process that the dpi group starts for each DPI.
    if (argc == 3 && std::strcmp(argv[1], "dpi-child") == 0)
        return dpiChild(unsigned(std::atoi(argv[2])));
    return harness::run(argc, argv);
}
