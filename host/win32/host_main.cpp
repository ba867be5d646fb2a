#include "host_main.h"

#include "console.h"
#include "main_window.h"

#include <objbase.h>

namespace host::win32 {

void Embedding::runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int runHost(Embedding &embedding)
{
    attachConsole(embedding);
    // Single-threaded apartment: the shell's "open" and the engine's own COM use run on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const EngineProject project{L"data", commandLineArguments()};
    auto window = std::make_unique<MainWindow>(embedding, project);
    if (!window->create(L"CRM Velmora", {10, 10}, {1280, 720}))
        return 1;
    window->setQuitOnClose(true);

    embedding.runMessageLoop();

    CoUninitialize();
    window.reset();
    return 0;
}

} // namespace host::win32
