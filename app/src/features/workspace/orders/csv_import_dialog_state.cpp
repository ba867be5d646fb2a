#include "csv_import_dialog_state.h"

#include "features/workspace/dialog_host.h"

void CsvImportDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    m_initialText = DialogHost::unwrap(inputs).value_or(json::Value()).toObject().get(u"text").toString();
    emit inputsChanged();
}
