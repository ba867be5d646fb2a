#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// A failed server call, with a Russian message ready to show. The status is absent when the
// response came back but its body was not what the endpoint promises.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt);

    // "Сервер вернул некорректные данные", no status.
    static ApiException malformedResponse();

    const QString &message() const noexcept { return m_message; }
    std::optional<int> statusCode() const noexcept { return m_statusCode; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    QByteArray m_what;
};
