/*
 * Turns the stored Qt error code into a fixed Russian sentence for the user. The transport's
 * detail text plays no part in the choice, so codes that share a branch read the same.
 */
#include "network_error.h"

QString NetworkError::userMessage() const
{
    switch (m_code) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Сервер недоступен: подключение отклонено");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Сервер не найден. Проверьте подключение к интернету");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Сервер не отвечает. Попробуйте ещё раз");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Соединение с сервером прервалось, ответ не получен");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Сервер перенаправляет запрос слишком много раз");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Сервер перенаправил запрос на незащищённый адрес");
    // Qt's code by itself only says that the operation is invalid for the protocol. This sentence
    // reads it as a redirect that was not followed, so raising it for another reason would mislead
    // the user.
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("Сервер перенаправил запрос на другой адрес. Данные туда не отправлены");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Адрес сервера не поддерживается");
    case QNetworkReply::UnknownContentError:
        return QStringLiteral("Не удалось распаковать ответ сервера");
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("Сервер прислал ответ, который не удалось прочитать");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Не удалось установить защищённое соединение с сервером");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Запрос отменён");
    // Codes without a case of their own, such as the proxy errors, end here.
    default:
        return QStringLiteral("Ошибка сети. Проверьте подключение к интернету");
    }
}
