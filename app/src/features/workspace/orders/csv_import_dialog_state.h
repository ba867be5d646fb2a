#pragma once

#include "features/workspace/form_state.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The import dialog: one text, the clipboard's when it opened, answered exactly as it stands
// unless the user edits it.
class CsvImportDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT

public:
    using FormState::FormState;

    static inline const QString textKey = QStringLiteral("text");

protected:
    void readInputs(const json::Object &inputs) override;
    std::optional<json::Value> buildAnswer() const override;
};
