#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// The server could not be reached or the exchange broke off (refused, reset, too many
// redirects). It carries the HTTP client's own text; screens show it as it is.
class NetworkError : public std::runtime_error {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
    {}

    QNetworkReply::NetworkError code() const noexcept { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QNetworkReply::NetworkError m_code;
};
