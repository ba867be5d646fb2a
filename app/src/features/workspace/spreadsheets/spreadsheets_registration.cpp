// The section "Таблицы" in the registry.

#include "features/workspace/section.h"
#include "spreadsheet_handlers.h"
#include "spreadsheets_section.h"

namespace {

class SpreadsheetsSection final : public SectionWith<SpreadsheetHandlers> {
public:
    using SectionWith::SectionWith;

protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        // The handlers' start methods run their coroutines detached, so a tap does not wait for
        // the dialog to finish.
        return spreadsheets::spreadsheetsSection(inputs.workspace,
                                                 on(inputs, &SpreadsheetHandlers::startAddSpreadsheet),
                                                 on(inputs, &SpreadsheetHandlers::startEditSpreadsheet));
    }
};

// Constructed during static initialization, so no other code has to call it. The pairs at the end
// cover the two dialog kinds that SpreadsheetHandlers opens; a further kind used there needs its
// QML file listed here.
const SectionRegistration registration({
    SectionId::Spreadsheets,
    spreadsheets::sectionTitle,
    QStringLiteral("table"),
    {},
    [](WorkspaceSession *page) { return std::make_unique<SpreadsheetsSection>(page); },
    {{DialogKind::Name, QStringLiteral("src/features/workspace/spreadsheets/NameDialog.qml")},
     {DialogKind::SpreadsheetEditor,
      QStringLiteral("src/features/workspace/spreadsheets/SpreadsheetEditorDialog.qml")}},
});

} // namespace
