/*
 * Builds the exception with its own UTF-8 copy of the message, since what() returns a pointer into
 * it.
 */
#include "api_exception.h"

ApiException::ApiException(QString message, std::optional<int> statusCode)
    : m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_what(m_message.toUtf8())
{}

ApiException ApiException::malformedResponse()
{
    return ApiException(QStringLiteral("Сервер вернул некорректные данные"));
}
