#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <exception>

// Starts a task nobody awaits: a button's action, a reload. The task runs to its end on its own
// (it keeps only locals after its first await); whatever it throws would vanish with it, so it
// is written to the log under `what` instead.
inline void runDetached(QCoro::Task<> task, const char *what)
{
    [](QCoro::Task<> running, const char *label) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception &error) {
            qWarning("%s failed: %s", label, error.what());
        } catch (...) {
            qWarning("%s failed", label);
        }
    }(std::move(task), what);
}
