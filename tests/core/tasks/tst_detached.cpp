// A task nobody awaits still runs to its end, and what it throws reaches the log instead of
// vanishing with it.

#include "core/tasks/detached.h"

#include <QCoroTimer>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

QCoro::Task<> failLater(bool *reached)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    *reached = true;
    throw std::runtime_error("the server went away");
}

QCoro::Task<> failAtOnce()
{
    throw 42;
    co_return;
}

} // namespace

class TestDetached : public QObject {
    Q_OBJECT

private slots:
    void logsWhatTheTaskThrows()
    {
        bool reached = false;
        QTest::ignoreMessage(QtWarningMsg, "saveSnapshot failed: the server went away");
        runDetached(failLater(&reached), "saveSnapshot");
        QTRY_VERIFY(reached);
    }

    void logsSomethingThatIsNoException()
    {
        QTest::ignoreMessage(QtWarningMsg, "load failed");
        runDetached(failAtOnce(), "load");
    }
};

QTEST_GUILESS_MAIN(TestDetached)
#include "tst_detached.moc"
