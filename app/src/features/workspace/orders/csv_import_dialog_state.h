#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

// The import dialog's input: the clipboard's text when it opened.
class CsvImportDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"text"}, wrapped as the dialog host hands it over.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString initialText READ initialText NOTIFY inputsChanged)

public:
    using QObject::QObject;

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    QString initialText() const { return m_initialText; }

signals:
    void inputsChanged();

private:
    QVariant m_inputs;
    QString m_initialText;
};
