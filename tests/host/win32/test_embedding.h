#pragma once

// An engine embedding for the tests: the view is a plain child window, the messenger a table of
// handlers, and the first frame is "drawn" on the next turn of the message loop.

#include "view_controller.h"

#include <map>
#include <string>

namespace testing {

class TestMessenger : public host::win32::BinaryMessenger {
public:
    void setMessageHandler(const std::string &channel, MessageHandler handler) override;
    bool hasHandler(const std::string &channel) const { return m_handlers.count(channel) != 0; }
    // The encoded reply, or empty when nobody serves the channel.
    platform::Bytes send(const std::string &channel, const platform::Bytes &call) const;
    // Encodes the call and decodes the reply.
    platform::MethodReply call(const std::string &channel, const platform::MethodCall &call) const;

private:
    std::map<std::string, MessageHandler> m_handlers;
};

// What the tests look at after the fact.
struct Observations {
    int controllersCreated = 0;
    int redraws = 0;
    int fontReloads = 0;
    bool windowVisibleBeforeFrame = true;
    bool windowVisibleAfterFrame = false;
    bool framesDrawn = false;
    bool channelServedAtShutdown = true;
    bool controllerDestroyed = false;
    std::vector<std::string> arguments;
    std::wstring dataFolder;
    // A message the controller's hook claims, with its result.
    UINT claimedMessage = 0;
    LRESULT claimedResult = 0;
};

class TestViewController : public host::win32::ViewController {
public:
    TestViewController(int width, int height, Observations &observations, bool withView);
    ~TestViewController() override;

    HWND view() const override { return m_view; }
    host::win32::BinaryMessenger &messenger() override { return m_messenger; }
    TestMessenger &testMessenger() { return m_messenger; }
    void setNextFrameCallback(std::function<void()> callback) override;
    void forceRedraw() override;
    std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) override;
    void reloadSystemFonts() override;

    // Runs after the first frame; the program's tests drive the window from here.
    std::function<void(TestViewController &)> afterFirstFrame;

private:
    static LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void drawFrame();

    Observations &m_observations;
    HWND m_view = nullptr;
    TestMessenger m_messenger;
    std::function<void()> m_frameCallback;
};

class TestEmbedding : public host::win32::Embedding {
public:
    enum class Failure { None, NoController, NoView };

    Failure failure = Failure::None;
    Observations observations;
    TestViewController *controller = nullptr; // the latest, while it lives
    std::function<void(TestViewController &)> afterFirstFrame;

    std::unique_ptr<host::win32::ViewController>
    createViewController(int width, int height, const host::win32::EngineProject &project) override;
};

// Dispatches the thread's messages until none are left.
void pumpMessages();

} // namespace testing
