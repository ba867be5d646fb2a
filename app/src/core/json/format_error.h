#pragma once

#include <QString>

#include <stdexcept>

// A value that is not in the form its reader expects: a JSON text that does not parse, a
// document that fails validation, a CSV text, a manifest. The message is internal English text
// (for validators: the offending key first); each subsystem turns it into its own user-facing text.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    explicit FormatError(const std::string &message)
        : std::runtime_error(message)
    {}
    explicit FormatError(const char *message)
        : std::runtime_error(message)
    {}

    QString message() const { return QString::fromUtf8(what()); }
};
