#pragma once

// Runs CrmApi calls to their end on a local event loop, the way a test wants them: the result,
// or the refusal with its status and message.

#include "core/api/crm_api.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

struct Done {};

template<typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, Done, T>> value;
    std::optional<ApiException> refusal;
    QString otherError;

    bool ok() const { return value.has_value(); }
    // 0 when the call succeeded; -1 when it failed other than by ApiException.
    int status() const
    {
        if (value)
            return 0;
        if (refusal)
            return refusal->statusCode().value_or(-2);
        return -1;
    }
    QString message() const { return refusal ? refusal->message() : otherError; }
    QString describe() const
    {
        return value ? QStringLiteral("success") : QStringLiteral("%1: %2").arg(status()).arg(message());
    }
};

template<typename T>
QCoro::Task<Outcome<T>> captureOutcome(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value = Done{};
        } else {
            outcome.value = co_await task;
        }
    } catch (const ApiException &error) {
        outcome.refusal = error;
    } catch (const std::exception &error) {
        outcome.otherError = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

// QCoro::waitFor would lose an exception; every failure is caught into the outcome first.
template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureOutcome(std::move(task)));
}
