#pragma once

#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

// The working state of the dialog that asks for one name: its title, label and initial text from
// the inputs, the rule of the name, and the trimmed name it closes with.
class NameDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"title", "label", "text"}, wrapped; see makeInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString label READ label NOTIFY inputsChanged)
    Q_PROPERTY(QString initialText READ initialText NOTIFY inputsChanged)

public:
    using QObject::QObject;

    static inline const QString nameMessage = QStringLiteral("Укажите название");

    static json::Object makeInputs(const QString &title, const QString &label, const QString &text);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    QString title() const { return m_title; }
    QString label() const { return m_label; }
    QString initialText() const { return m_initialText; }

    // "" when the trimmed text has at least 2 characters, else "Укажите название".
    Q_INVOKABLE static QString check(const QString &text);
    // The trimmed name as the dialog's result, wrapped; undefined when the check fails.
    Q_INVOKABLE static QVariant result(const QString &text);

signals:
    void inputsChanged();

private:
    QVariant m_inputs;
    QString m_title;
    QString m_label;
    QString m_initialText;
};
