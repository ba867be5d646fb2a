#pragma once

// The system clipboard's plain text, behind an interface so that tests can script it.

#include <QString>

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    // Done when it returns.
    virtual void setText(const QString &text) = 0;

    // QGuiApplication's clipboard.
    static Clipboard &system();
};
