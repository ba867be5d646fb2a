/*
 * Plays the engine for the host's window code, with a view controller that has an ordinary child
 * window, a table of channel handlers and one pretended first frame. A redraw request posts a
 * message to the view, whose window procedure then runs the frame callback followed by the tests'
 * own hook. What happens goes into an Observations record owned by the embedding, so it can still
 * be read once the controller is gone.
 */
#include "test_embedding.h"

#include "update_call.h"

namespace testing {

namespace {

constexpr wchar_t viewClassName[] = L"CrmTestView";
constexpr UINT drawFrameMessage = WM_APP + 1;

} // namespace

void TestMessenger::setMessageHandler(const std::string &channel, MessageHandler handler)
{
    // An empty handler removes the entry, so hasHandler() turns false again.
    if (handler)
        m_handlers[channel] = std::move(handler);
    else
        m_handlers.erase(channel);
}

platform::Bytes TestMessenger::send(const std::string &channel, const platform::Bytes &call) const
{
    const auto it = m_handlers.find(channel);
    if (it == m_handlers.end())
        return {};
    // Called through a copy, because a handler may replace or remove itself while it runs.
    const MessageHandler handler = it->second;
    return handler(call);
}

platform::MethodReply TestMessenger::call(const std::string &channel, const platform::MethodCall &call) const
{
    const auto reply = platform::decodeReply(send(channel, platform::encodeMethodCall(call)));
    return reply ? *reply : platform::MethodReply::error("unreadable_reply");
}

TestViewController::TestViewController(int width, int height, Observations &observations, bool withView)
    : m_observations(observations)
{
    // A window class name can be registered only once per module, so all controllers share this
    // result.
    static const bool registered = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = viewClassName;
        return RegisterClassW(&viewClass) != 0;
    }();
    if (withView && registered) {
        // The view starts under the message-only parent. drawFrame() looks at its root window, so
        // it has to be moved into the host's window first.
        m_view = CreateWindowExW(0, viewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                 HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Messages sent during creation arrive before this line, find no object and take the
        // default handling.
        SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

TestViewController::~TestViewController()
{
    // Read here because m_messenger is destroyed after this body.
    m_observations.channelServedAtShutdown = m_messenger.hasHandler(std::string(host::updateChannelName));
    m_observations.controllerDestroyed = true;
    if (m_view) {
        // Cleared first, so messages sent by DestroyWindow no longer reach this object.
        SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
        DestroyWindow(m_view);
    }
}

void TestViewController::setNextFrameCallback(std::function<void()> callback)
{
    m_frameCallback = std::move(callback);
}

void TestViewController::forceRedraw()
{
    ++m_observations.redraws;
    PostMessageW(m_view, drawFrameMessage, 0, 0);
}

std::optional<LRESULT> TestViewController::handleTopLevelWindowProc(HWND, UINT message, WPARAM, LPARAM)
{
    // Zero means that no message is claimed.
    if (m_observations.claimedMessage && message == m_observations.claimedMessage)
        return m_observations.claimedResult;
    return std::nullopt;
}

void TestViewController::reloadSystemFonts()
{
    ++m_observations.fontReloads;
}

void TestViewController::drawFrame()
{
    // Later redraws are still counted in forceRedraw() but draw nothing.
    if (m_observations.framesDrawn)
        return;
    m_observations.framesDrawn = true;
    HWND root = GetAncestor(m_view, GA_ROOT);
    m_observations.windowVisibleBeforeFrame = IsWindowVisible(root);
    // Emptied before the call, so the callback runs once and may set a new one.
    if (auto callback = std::exchange(m_frameCallback, {}))
        callback();
    m_observations.windowVisibleAfterFrame = IsWindowVisible(root);
    if (afterFirstFrame)
        afterFirstFrame(*this);
}

LRESULT CALLBACK TestViewController::viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *self = reinterpret_cast<TestViewController *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == drawFrameMessage) {
        self->drawFrame();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

std::unique_ptr<host::win32::ViewController>
TestEmbedding::createViewController(int width, int height, const host::win32::EngineProject &project)
{
    // Noted before the failure check, so the project can be inspected even when no controller is
    // made.
    observations.arguments = project.arguments;
    observations.dataFolder = project.dataFolder;
    if (failure == Failure::NoController)
        return nullptr;
    ++observations.controllersCreated;
    auto created =
        std::make_unique<TestViewController>(width, height, observations, failure != Failure::NoView);
    created->afterFirstFrame = afterFirstFrame;
    controller = created.get();
    return created;
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace testing
