// The portable host as the update journey runs it: the real host around the real root, pointed
// at the test's server and its signing key (arguments: base URL, public key in hex), with a
// stand-in user who presses "Установить" as soon as the offer shows.

#include "main.h"
#include "portable/portable_host.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

namespace {

QQuickItem *findVisible(QQuickItem *root, const QString &name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    return host::runPortable(application, arguments, [&arguments](QQmlEngine &engine) {
        QQuickWindow *window =
            crm::createRootWindow(engine, arguments[1], QByteArray::fromHex(arguments[2].toLatin1()));
        if (!window)
            return window;
        auto *user = new QTimer(window);
        user->setInterval(100);
        QObject::connect(user, &QTimer::timeout, window, [window, user] {
            QQuickItem *install = findVisible(window->contentItem(), QStringLiteral("updateInstall"));
            if (!install || !install->isEnabled() || install->width() <= 0)
                return;
            user->stop();
            const QPointF centre = install->mapToScene(QPointF(install->width() / 2, install->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        });
        user->start();
        return window;
    });
}
