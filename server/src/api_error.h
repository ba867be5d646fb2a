#pragma once

#include <QString>

#include <stdexcept>

namespace crmserver {

// A refusal meant for the client: the HTTP status and a Russian message it may show as is.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_status(status)
        , m_message(message)
    {}

    int status() const { return m_status; }
    QString message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

} // namespace crmserver
