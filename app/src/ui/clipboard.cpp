/*
 * Serves the Clipboard interface from the application's own clipboard, through one shared object
 * that holds no text itself.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class SystemClipboard final : public Clipboard {
public:
    QString text() const override { return QGuiApplication::clipboard()->text(); }
    void setText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
};

} // namespace

Clipboard &Clipboard::system()
{
    // Built on the first call and shared from then on; callers get a reference and do not own it.
    static SystemClipboard clipboard;
    return clipboard;
}
