/*
 * Opens with the given text in a single field without a rule and answers with that field's text.
 */
#include "csv_import_dialog_state.h"

void CsvImportDialogState::readInputs(const json::Object &inputs)
{
    defineField(textKey, inputs.get(u"text").toString());
}

std::optional<json::Value> CsvImportDialogState::buildAnswer() const
{
    return json::Value(text(textKey));
}
