#include "main_window.h"

namespace host::win32 {

MainWindow::MainWindow(Embedding &embedding, const EngineProject &project)
    : m_embedding(embedding)
    , m_project(project)
{}

MainWindow::~MainWindow()
{
    // Here, while this is still a MainWindow: the base destructor would skip onDestroy().
    destroy();
}

bool MainWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;

    const RECT frame = clientArea();
    m_viewController =
        m_embedding.createViewController(frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (!m_viewController || !m_viewController->view())
        return false;

    m_updateChannel =
        std::make_unique<UpdateChannel>(m_viewController->messenger(), [this] { return handle(); });
    setChildContent(m_viewController->view());
    // Shown only with its first frame, so the window never opens blank.
    m_viewController->setNextFrameCallback([this] { show(); });
    m_viewController->forceRedraw();
    return true;
}

void MainWindow::onDestroy()
{
    // The channel goes first: no call may reach a handler whose engine is shutting down.
    m_updateChannel.reset();
    m_viewController.reset();
    Win32Window::onDestroy();
}

LRESULT MainWindow::messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (m_viewController) {
        if (const std::optional<LRESULT> result =
                m_viewController->handleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && m_viewController)
        m_viewController->reloadSystemFonts();
    return Win32Window::messageHandler(window, message, wparam, lparam);
}

} // namespace host::win32
