#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// The exchange with the server broke off: refused, timed out, cut short, an answer that could not
// be read or unpacked, a redirect that was not followed. `code` says which; what() holds the
// transport's own English detail for the log. The user reads userMessage(), in Russian.
class NetworkError : public std::runtime_error {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &detail)
        : std::runtime_error(detail.toStdString())
        , m_code(code)
    {}

    QNetworkReply::NetworkError code() const noexcept { return m_code; }
    // The transport's own text, for the log.
    QString message() const { return QString::fromUtf8(what()); }
    // What the user reads: one Russian sentence per kind of failure.
    QString userMessage() const;

private:
    QNetworkReply::NetworkError m_code;
};
