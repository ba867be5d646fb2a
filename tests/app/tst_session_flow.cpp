/*
 * Checks the sign-in state object on its own and then the whole application window: its title,
 * default server address, theme and behaviour when no update server answers. The window tests
 * build a fresh QML engine with the import path from the environment, create the root window on it
 * and look up the C++ objects behind the page through the engine or the window.
 */
#include "app/crm_app.h"
#include "app/session_flow_state.h"
#include "app/update_gate_state.h"
#include "core/api/crm_api.h"
#include "core/updates/update_service.h"
#include "main.h"
#include "ui/crm_theme.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

class TestSessionFlow : public QObject {
    Q_OBJECT

private slots:
    void signInOutKeepsLastUserUntilOverwritten()
    {
        SessionFlowState state;
        QSignalSpy signedIn(&state, &SessionFlowState::signedInChanged);
        QVERIFY(!state.signedIn());
        state.onSignedIn(QStringLiteral("anna@example.ru"), QStringLiteral("anna"));
        QVERIFY(state.signedIn());
        QCOMPARE(state.userName(), QStringLiteral("anna"));
        state.onSignedOut();
        QVERIFY(!state.signedIn());
        // Signing out clears only the signed-in flag; the address stays until the next sign-in
        // replaces it.
        QCOMPARE(state.userEmail(), QStringLiteral("anna@example.ru"));
        state.onSignedIn(QStringLiteral("boris@example.ru"), QStringLiteral("boris"));
        QCOMPARE(state.userName(), QStringLiteral("boris"));
        // One signal for each of the three transitions: in, out, in again.
        QCOMPARE(signedIn.count(), 3);
    }

    void rootStartsLightAndToggles()
    {
        CrmApp app(new CrmApi(QStringLiteral("http://127.0.0.1:1/")), new UpdateService(QStringLiteral("x")));
        QVERIFY(!app.isDark());
        app.onToggleTheme();
        QVERIFY(app.isDark());
        QCOMPARE(app.title(), QStringLiteral("CRM Velmora"));
    }

    void entryBuildsTheRootWindow()
    {
        QQmlEngine engine;
        engine.addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        // Declared after the engine, so it is destroyed first: the window's QML objects must not
        // outlive the engine that runs them.
        QScopedPointer<QQuickWindow> window(crm::main(engine));
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("CRM Velmora"));
        auto *root = engine.findChild<CrmApp *>();
        QVERIFY(root);
        QVERIFY(!root->isDark());
        QCOMPARE(root->api()->baseUrl(), QStringLiteral("http://127.0.0.1:8787"));
    }

    // No update server: the check fails quietly after the first frame, the sign-in page stays and
    // no offer is ever made.
    void rootStartsWithoutAnUpdateServer()
    {
        // The server picks a free port and closes at the end of the scope, which leaves an address
        // where nothing is listening.
        quint16 port;
        {
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            port = gone.serverPort();
        }
        QQmlEngine engine;
        engine.addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        QScopedPointer<QQuickWindow> window(
            crm::createRootWindow(engine, QStringLiteral("http://127.0.0.1:%1").arg(port)));
        QVERIFY(window);
        // The check waits for the first frame, so the window has to be really shown; otherwise the
        // gate would not start.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        auto *gate = window->findChild<UpdateGateState *>();
        QVERIFY(gate);
        QTRY_VERIFY_WITH_TIMEOUT(gate->done(), 20000);
        QCOMPARE(gate->offer(), nullptr);
        QVERIFY(window->findChild<QQuickItem *>(QStringLiteral("emailField")));
        QVERIFY(!window->findChild<QObject *>(QStringLiteral("updateDialog")));
    }

    void rootDrivesTheTheme()
    {
        QQmlEngine engine;
        engine.addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
        QScopedPointer<QQuickWindow> window(crm::main(engine));
        QVERIFY(window);
        auto *root = engine.findChild<CrmApp *>();
        // The instance the QML side uses, not a new one, so a toggle on the root must show up
        // here.
        auto *theme = engine.singletonInstance<CrmTheme *>(qmlTypeId("Velmora", 1, 0, "CrmTheme"));
        QVERIFY(theme);
        QVERIFY(!theme->isDark());
        QCOMPARE(window->color(), CrmTheme::light().colors.background);
        root->onToggleTheme();
        QVERIFY(theme->isDark());
        // Polled, because the colours may reach their final values later than isDark flips. Once
        // they have, the window's background is compared directly.
        QTRY_COMPARE(theme->colors(), CrmTheme::dark().colors);
        QCOMPARE(window->color(), CrmTheme::dark().colors.background);
    }
};

// Windows need a GUI application object, which this main creates.
QTEST_MAIN(TestSessionFlow)
#include "tst_session_flow.moc"
