#pragma once

#include <windows.h>

#include <string>

namespace host::win32 {

// A top-level window that routes its messages to a C++ object, scaled for the monitor it opens
// on. The window class is registered with the first window of the process and unregistered once
// no Win32Window object is left.
class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, with origin and outer size in logical pixels scaled by the DPI of
    // the monitor nearest to the origin, applies the title-bar theme and runs onCreate(). Any
    // window this object had before is destroyed first. False when the window could not be
    // created or onCreate() failed.
    bool create(const std::wstring &title, const Point &origin, const Size &size);
    void show();
    // Destroys the window, if any; runs onDestroy() through the destroy message.
    void destroy();

    // Makes the window a child of this one, covering the whole client area, with the keyboard focus.
    void setChildContent(HWND content);
    // Whether destroying the window ends the message loop.
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }

    HWND handle() const { return m_window; }
    RECT clientArea() const;

    // The name of the window class, fixed for the process.
    static const wchar_t *className();

protected:
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs once the window exists; false makes create() fail.
    virtual bool onCreate() { return true; }
    // Runs when the window is being destroyed.
    virtual void onDestroy() {}

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    bool m_quitOnClose = false;
};

// Sets the dark title bar from the Windows app theme ("AppsUseLightTheme"); leaves the title bar
// alone when the value cannot be read.
void applyTitleBarTheme(HWND window);

// The DPI of the monitor (96 is 100 %).
unsigned int monitorDpi(HMONITOR monitor);

} // namespace host::win32
