/*
 * Builds the server's browser pages: one function wraps ready HTML in the shared layout and style,
 * the other makes a heading and a paragraph from plain text and passes them to it.
 */
#include "html_page.h"

namespace crmserver {

// Only the title is escaped; the body goes in as it is, so callers must escape any outside text in
// it. The parts are joined with + rather than arg(), so a "%1" in a title or body stays as text.
QByteArray htmlDocument(const QString &title, const QString &body)
{
    return (QStringLiteral(
                "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>") +
            title.toHtmlEscaped() +
            QStringLiteral(
                " — CRM Velmora</title><style>"
                "body{font-family:Roboto,Arial,sans-serif;background:#f4f6fb;color:#1b1f2a;margin:0}"
                "main{max-width:420px;margin:64px auto;background:#fff;border-radius:16px;padding:32px;"
                "box-shadow:0 4px 24px rgba(0,0,0,.08)}h1{font-size:22px;margin:0 0 16px}"
                "label{display:block;margin:16px 0 6px;font-size:14px}"
                "input{width:100%;box-sizing:border-box;padding:10px 12px;font-size:16px;"
                "border:1px solid #c5cbd8;border-radius:8px}button{margin-top:24px;width:100%;"
                "padding:12px;font-size:16px;border:0;border-radius:8px;background:#3559e0;color:#fff}"
                ".error{color:#b3261e}.note{color:#5b6275;font-size:14px}</style></head><body><main>") +
            body + QStringLiteral("</main></body></html>"))
        .toUtf8();
}

QByteArray messageDocument(const QString &title, const QString &heading, const QString &text)
{
    // The title is passed on raw, because htmlDocument() escapes it; escaping here too would show
    // "&amp;amp;" for "&".
    return htmlDocument(title, QStringLiteral("<h1>") + heading.toHtmlEscaped() + QStringLiteral("</h1><p>") +
                                   text.toHtmlEscaped() + QStringLiteral("</p>"));
}

} // namespace crmserver
