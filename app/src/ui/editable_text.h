#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// One editable text that several fields can show and change together, owned by the screen or
// controller that creates it (the order search text shared by the top bar and the orders panel).
class EditableText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
};
