#pragma once

// Steps the journeys share: finding items of the real root and typing into it as a user would.

#include "../server/api_call.h"
#include "../server/server_process.h"
#include "../server/test_client.h"
#include "core/api/crm_api.h"
#include "features/workspace/orders/orders_page_state.h"
#include "main.h"
#include "workspace_generator.h"

#include <QQmlEngine>

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace e2e {

inline QQuickItem *findItem(QObject *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

// Visible items named `name` in the visual tree under `root`, which, unlike the object tree, also
// holds the delegates of list views.
inline QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root->isVisible())
        return found;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += visibleItems(child, name);
    return found;
}

// Types ASCII text into the focused item, key by key.
inline void type(QWindow *window, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

inline void clickCentre(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Signs `email` up at the server and saves a generated workspace of `orders` orders as its first
// change. Empty on success, else what failed.
inline QString seedAccount(const QString &baseUrl, const QString &email, const QString &password, int orders)
{
    CrmApi seeding(baseUrl);
    const auto signedUp = run(seeding.signUp(email, QStringLiteral("Мастерская"), password));
    if (!signedUp.ok())
        return QStringLiteral("sign-up: ") + signedUp.describe();
    testsupport::WorkspaceOptions options;
    options.orders = orders;
    const json::Object seeded = testsupport::generateWorkspaceDocument(options);
    const auto saved = run(seeding.saveWorkspace(seeded[u"snapshot"].toObject(), 1));
    return saved.ok() ? QString() : QStringLiteral("seed: ") + saved.describe();
}

// The app's real root on the server, shown at 1280 × 800; null when it did not come up.
inline QQuickWindow *showRoot(QQmlEngine &engine, const QString &baseUrl)
{
    engine.addImportPath(qEnvironmentVariable("QML_IMPORT_PATH"));
    QQuickWindow *window = crm::createRootWindow(engine, baseUrl + u'/');
    if (!window)
        return nullptr;
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        delete window;
        return nullptr;
    }
    return window;
}

// Signs in through the sign-in page and waits for the workspace; the screen's controller, or
// null when it never showed one.
inline OrdersPageState *signIn(QQuickWindow *window, const QString &email, const QString &password)
{
    QQuickItem *emailField = nullptr;
    if (!QTest::qWaitFor([&] { return (emailField = findItem(window, QStringLiteral("emailField"))); },
                         20000))
        return nullptr;
    QQuickItem *passwordField = findItem(window, QStringLiteral("passwordField"));
    if (!passwordField)
        return nullptr;
    emailField->forceActiveFocus();
    type(window, QStringLiteral("  ") + email + QStringLiteral(" "));
    passwordField->forceActiveFocus();
    type(window, password);
    QTest::keyClick(window, Qt::Key_Return);
    OrdersPageState *controller = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (controller = window->findChild<OrdersPageState *>()) && controller->hasWorkspace(); },
        60000);
    return shown ? controller : nullptr;
}

// Brings `email` into the team of the signed-in `owner` as `role` the way a colleague joins: the
// owner's invitation, then the form behind the link the server logged (this build's stand-in for
// mail), filled in with `name` and `password`. Empty on success, else what failed.
inline QString addMember(const ServerProcess &server, CrmApi &owner, const QString &email,
                         const QString &role, const QString &name, const QString &password)
{
    const auto invited = run(owner.inviteTeamMember(email, role));
    if (!invited.ok())
        return QStringLiteral("invitation: ") + invited.describe();
    QString token;
    if (!QTest::qWaitFor([&] { return !(token = invitationToken(server.log(), email)).isEmpty(); }, 10000))
        return QStringLiteral("the server logged no invitation link for ") + email;
    TestClient browser(server.port());
    const Reply accepted = browser.acceptInvitation(token, name, password);
    return accepted.status == 200 ? QString()
                                  : QStringLiteral("accepting the invitation: %1").arg(accepted.status);
}

// The real root, signed in as a seeded account.
struct SignedInRoot {
    QQmlEngine engine;
    QScopedPointer<QQuickWindow> window;
    OrdersPageState *controller = nullptr;
};

// Seeds the account with `orders` orders, shows the root and signs in through its page. Empty on
// success, else what failed.
inline QString openSeeded(SignedInRoot &root, const QString &baseUrl, const QString &email,
                          const QString &password, int orders)
{
    const QString seeded = seedAccount(baseUrl, email, password, orders);
    if (!seeded.isEmpty())
        return seeded;
    root.window.reset(showRoot(root.engine, baseUrl));
    if (!root.window)
        return QStringLiteral("the root window did not show");
    root.controller = signIn(root.window.data(), email, password);
    return root.controller ? QString() : QStringLiteral("the workspace never showed after signing in");
}

// A journey's setting: the real server, and the real root signed in through its page as a
// seeded account; a second client of the same account reads what the server stored.
struct Journey {
    ServerProcess server;
    SignedInRoot root;
    std::unique_ptr<CrmApi> reader;

    // Starts the server, seeds `orders` orders, signs in the root and the reader. Empty on
    // success, else what failed.
    QString open(const QString &email, const QString &password, int orders)
    {
        if (!server.start())
            return server.error();
        const QString opened = openSeeded(root, server.baseUrl(), email, password, orders);
        if (!opened.isEmpty())
            return opened;
        reader = std::make_unique<CrmApi>(server.baseUrl());
        if (!run(reader->signIn(email, password)).ok())
            return QStringLiteral("the second client could not sign in");
        return QString();
    }
};

// The text input of a dialog field (its "input" property).
inline QQuickItem *inputOf(QQuickItem *field)
{
    return field ? field->property("input").value<QQuickItem *>() : nullptr;
}

// Replaces the text of a dialog field by typing.
inline void retype(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    inputOf(field)->forceActiveFocus();
    QMetaObject::invokeMethod(inputOf(field), "selectAll");
    QTest::keyClick(window, Qt::Key_Delete);
    type(window, text);
}

// The visible row of the open section at `index`.
inline QQuickItem *sectionRowAt(QQuickWindow *window, int index)
{
    for (QQuickItem *row : visibleItems(window->contentItem(), QStringLiteral("sectionRow"))) {
        if (row->property("index").toInt() == index)
            return row;
    }
    return nullptr;
}

} // namespace e2e
