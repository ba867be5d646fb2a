#pragma once

#include <QByteArray>
#include <QString>

namespace crmserver {

// A page the server shows in a browser: the reset and invitation links lead to one.
struct HtmlPage {
    int status = 200;
    QByteArray html;
};

// A whole document in the look of the app: the title in the tab, the body (HTML) on one card.
QByteArray htmlDocument(const QString &title, const QString &body);
// A heading and one paragraph, both escaped.
QByteArray messageDocument(const QString &title, const QString &heading, const QString &text);

} // namespace crmserver
