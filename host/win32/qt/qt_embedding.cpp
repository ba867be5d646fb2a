#include "qt_embedding.h"

#include "core/platform/platform_channel.h"
#include "main.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace host::win32 {

namespace {

constexpr wchar_t viewClassName[] = L"CrmVelmoraView";

// The view's native window holds the app's QQuickWindow and keeps it at its own size.
LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *quick = reinterpret_cast<QQuickWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (quick)
            MoveWindow(reinterpret_cast<HWND>(quick->winId()), 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (quick)
            SetFocus(reinterpret_cast<HWND>(quick->winId()));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool registerViewClass()
{
    static const bool registered = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = viewClassName;
        return RegisterClassW(&viewClass) != 0;
    }();
    return registered;
}

class QtMessenger : public BinaryMessenger {
public:
    explicit QtMessenger(PlatformMessenger &messenger)
        : m_messenger(messenger)
    {}

    void setMessageHandler(const std::string &channel, MessageHandler handler) override
    {
        const QString name = QString::fromStdString(channel);
        if (!handler) {
            m_messenger.setMessageHandler(name, {});
            return;
        }
        m_messenger.setMessageHandler(name, [handler = std::move(handler)](const QByteArray &call) {
            return platform::toByteArray(handler(platform::byteSpan(call)));
        });
    }

private:
    PlatformMessenger &m_messenger;
};

class QtViewController : public ViewController {
public:
    QtViewController(std::unique_ptr<QQmlEngine> engine, QQuickWindow *window, HWND view)
        : m_engine(std::move(engine))
        , m_window(window)
        , m_view(view)
        , m_messenger(PlatformMessenger::of(*m_engine))
    {}

    ~QtViewController() override
    {
        delete m_window;
        m_engine.reset();
        delete m_container;
        DestroyWindow(m_view);
    }

    void embed(int width, int height)
    {
        SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_window));
        m_container = QWindow::fromWinId(reinterpret_cast<WId>(m_view));
        m_window->setParent(m_container);
        m_window->show();
        MoveWindow(reinterpret_cast<HWND>(m_window->winId()), 0, 0, width, height, TRUE);
        // The app asking to quit closes the main window, as the user would.
        QObject::connect(m_engine.get(), &QQmlEngine::quit, m_window,
                         [view = m_view] { PostMessageW(GetAncestor(view, GA_ROOT), WM_CLOSE, 0, 0); });
    }

    HWND view() const override { return m_view; }
    BinaryMessenger &messenger() override { return m_messenger; }

    void setNextFrameCallback(std::function<void()> callback) override
    {
        // Qt draws nothing into a hidden parent, so the frame is ready as soon as the scene is
        // built, which is the next turn of the event loop.
        QTimer::singleShot(0, m_window, [callback = std::move(callback)] { callback(); });
    }

    void forceRedraw() override { m_window->update(); }

    std::optional<LRESULT> handleTopLevelWindowProc(HWND, UINT, WPARAM, LPARAM) override
    {
        return std::nullopt;
    }

    // Qt has no public way to re-read installed fonts; new fonts show after a restart.
    void reloadSystemFonts() override {}

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickWindow *m_window;
    HWND m_view;
    QWindow *m_container = nullptr;
    QtMessenger m_messenger;
};

} // namespace

QtEmbedding::QtEmbedding() = default;
QtEmbedding::~QtEmbedding() = default;

std::unique_ptr<ViewController> QtEmbedding::createViewController(int width, int height,
                                                                  const EngineProject &project)
{
    if (!m_application) {
        // Qt reads the real command line itself on Windows; these only have to outlive it.
        static int argc = 1;
        static char programName[] = "crm_velmora";
        static char *argv[] = {programName, nullptr};
        m_application = std::make_unique<QGuiApplication>(argc, argv);
        // The main window's close ends the program, not Qt's idea of the last window.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    auto engine = std::make_unique<QQmlEngine>();
    // The app's QML module lies in "data\qml" when installed and beside the program in a build tree.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString dataFolder = programFolder + u'/' + QString::fromStdWString(project.dataFolder);
    for (const QString &candidate :
         {dataFolder + QStringLiteral("/qml"), programFolder + QStringLiteral("/qml")}) {
        if (QDir(candidate).exists())
            engine->addImportPath(candidate);
    }
    QStringList arguments;
    for (const std::string &argument : project.arguments)
        arguments.append(QString::fromStdString(argument));

    QQuickWindow *window = crm::main(*engine, arguments);
    if (!window)
        return nullptr;
    HWND view =
        registerViewClass()
            ? CreateWindowExW(0, viewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                              height, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr)
            : nullptr;
    if (!view) {
        delete window;
        return nullptr;
    }
    auto controller = std::make_unique<QtViewController>(std::move(engine), window, view);
    controller->embed(width, height);
    return controller;
}

void QtEmbedding::runMessageLoop()
{
    // Qt's loop gets, translates and dispatches the thread's messages, the main window's among
    // them, and ends on the quit message.
    QGuiApplication::exec();
}

} // namespace host::win32
