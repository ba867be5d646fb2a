#pragma once

#include "view_controller.h"

#include <memory>

class QGuiApplication;

namespace host::win32 {

// The engine embedding of the program: Qt Quick. The app's window becomes the native child of
// the main window, and Qt's event loop serves as the message loop.
class QtEmbedding : public Embedding {
public:
    QtEmbedding();
    ~QtEmbedding() override;

    std::unique_ptr<ViewController> createViewController(int width, int height,
                                                         const EngineProject &project) override;
    void runMessageLoop() override;

private:
    std::unique_ptr<QGuiApplication> m_application;
};

} // namespace host::win32
