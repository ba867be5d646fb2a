#pragma once

// What the Windows host needs of the UI engine's embedding. The program runs the Qt embedding
// (qt/); the tests run a plain child window, so everything else in this folder builds and runs
// without Qt.

#include "core/platform/method_codec.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host::win32 {

// What the engine is started with.
struct EngineProject {
    // The folder of the engine's files, relative to the folder that holds the executable.
    std::wstring dataFolder;
    // The program's command-line arguments without the program name, as UTF-8.
    std::vector<std::string> arguments;
};

// Carries encoded method calls from the app to the handler of each channel name.
class BinaryMessenger {
public:
    // Takes an encoded call and answers an encoded reply; an empty reply means "not implemented".
    using MessageHandler = std::function<platform::Bytes(std::span<const std::uint8_t> call)>;

    virtual ~BinaryMessenger() = default;
    // Replaces the channel's handler; an empty handler removes it.
    virtual void setMessageHandler(const std::string &channel, MessageHandler handler) = 0;
};

// Owns a running engine and its view. Destroying it shuts both down.
class ViewController {
public:
    virtual ~ViewController() = default;

    // The view's native window, made a child of the main window by the host; null when the view
    // could not be created.
    virtual HWND view() const = 0;
    virtual BinaryMessenger &messenger() = 0;
    // Runs the callback once, on the UI thread, when the first frame is ready.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
    // Sees every message of the main window first; a result means it was handled.
    virtual std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                            LPARAM lparam) = 0;
    virtual void reloadSystemFonts() = 0;
};

// The engine embedding as a whole.
class Embedding {
public:
    virtual ~Embedding() = default;

    // Starts the engine with a view of the given size in physical pixels; null on failure.
    virtual std::unique_ptr<ViewController> createViewController(int width, int height,
                                                                 const EngineProject &project) = 0;
    // Makes the engine's output follow a console opened after start.
    virtual void resyncOutputStreams() {}
    // Gets, translates and dispatches messages until the quit message arrives.
    virtual void runMessageLoop();
};

} // namespace host::win32
