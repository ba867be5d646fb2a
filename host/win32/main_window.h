#pragma once

#include "update_channel.h"
#include "view_controller.h"
#include "win32_window.h"

#include <memory>

namespace host::win32 {

// The program's window: the engine's view as its only child, shown once the first frame is ready,
// and the update channel served while the window exists.
class MainWindow : public Win32Window {
public:
    MainWindow(Embedding &embedding, const EngineProject &project);
    ~MainWindow() override;

    // The running view controller; null before creation and after destruction.
    ViewController *viewController() const { return m_viewController.get(); }

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onCreate() override;
    void onDestroy() override;

private:
    Embedding &m_embedding;
    EngineProject m_project;
    std::unique_ptr<ViewController> m_viewController;
    std::unique_ptr<UpdateChannel> m_updateChannel;
};

} // namespace host::win32
