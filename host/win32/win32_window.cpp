/*
 * Connects a native top-level window with a C++ object. create() registers the shared window class
 * when needed and passes the object's pointer along; windowProc() stores it with the window at
 * WM_NCCREATE and routes later messages to messageHandler(). Destruction comes back through
 * WM_DESTROY, which clears the handles, runs onDestroy() and may post the quit message. A
 * process-wide object count and a registration flag decide when the class can go; both are plain
 * variables, so windows are expected to be made and destroyed on one thread.
 */
#include "win32_window.h"

#include "resources/resource.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

namespace host::win32 {

namespace {

// Not in older SDK headers.
constexpr DWORD immersiveDarkModeAttribute = 20;

constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Process-wide: how many Win32Window objects are alive and whether the class is registered.
int liveWindowObjects = 0;
bool classRegistered = false;

// Runs at the end of destroy(), but the class stays while other objects, or this one, are still
// counted. If unregistering fails, the flag stays set and the next create() uses the class that is
// still there.
void unregisterClassIfUnused()
{
    if (!classRegistered || liveWindowObjects > 0)
        return;
    if (UnregisterClassW(Win32Window::className(), GetModuleHandleW(nullptr)))
        classRegistered = false;
}

// Scales the title bar and other non-client parts with the DPI on systems that need asking.
void enableNonClientDpiScaling(HWND window)
{
    // Looking the function up by name lets the program start on systems whose User32.dll lacks it.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

// Drops the fraction: 1281 at a factor of 1.25 is 1601.25 and becomes 1601.
int scale(unsigned int value, double factor)
{
    return static_cast<int>(value * factor);
}

} // namespace

const wchar_t *Win32Window::className()
{
    return L"CrmVelmoraWindow";
}

unsigned int monitorDpi(HMONITOR monitor)
{
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return USER_DEFAULT_SCREEN_DPI;
    return dpiX;
}

void applyTitleBarTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                     &lightTheme, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &dark, sizeof(dark));
}

Win32Window::Win32Window()
{
    ++liveWindowObjects;
}

Win32Window::~Win32Window()
{
    // The count drops first, so that the last object's destroy() finds it at zero and unregisters
    // the class. The derived part is already gone here: a window still open reaches the empty base
    // onDestroy(), so a derived class that relies on its override must call destroy() in its own
    // destructor.
    --liveWindowObjects;
    destroy();
}

bool Win32Window::create(const std::wstring &title, const Point &origin, const Size &size)
{
    destroy();

    if (!classRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.lpszClassName = className();
        // A class left registered by an earlier failed unregistration is as good as a new one.
        classRegistered = RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

    // The unscaled origin chooses the monitor. At 144 DPI the factor is 1.5, so an origin of (10,
    // 10) puts the window at (15, 15).
    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    const double factor = monitorDpi(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST)) / 96.0;

    HWND window =
        CreateWindowExW(0, className(), title.c_str(), WS_OVERLAPPEDWINDOW, scale(origin.x, factor),
                        scale(origin.y, factor), scale(size.width, factor), scale(size.height, factor),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) {
        m_window = nullptr; // recorded on the way if the creation message refused
        return false;
    }
    applyTitleBarTheme(window);
    // When this fails, the window is not taken down here; destroy(), the destructor or the next
    // create() does that.
    return onCreate();
}

void Win32Window::show()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::destroy()
{
    if (m_window)
        DestroyWindow(m_window); // onDestroy() runs on the way, see WM_DESTROY
    m_window = nullptr;
    // Only now: the class cannot go while a window of it still exists.
    unregisterClassIfUnused();
}

void Win32Window::setChildContent(HWND content)
{
    m_childContent = content;
    SetParent(content, m_window);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(m_childContent);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The first message that carries the object's pointer. Messages sent before it find none
    // stored and get the default handling.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
    } else if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        // The last message a window receives: the stored pointer is cleared, while self still
        // delivers this one.
        if (message == WM_NCDESTROY)
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return self->messageHandler(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared before onDestroy(), so an override already sees handle() as null.
        m_window = nullptr;
        m_childContent = nullptr;
        onDestroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // Windows suggests a rectangle that suits the new DPI; the resize it causes brings
        // WM_SIZE, which refits the child.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE:
        if (m_childContent) {
            const RECT frame = clientArea();
            MoveWindow(m_childContent, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;

    case WM_ACTIVATE:
        if (m_childContent)
            SetFocus(m_childContent);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace host::win32
