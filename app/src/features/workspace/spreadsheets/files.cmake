# The section "Таблицы": the organization's spreadsheets, the name dialog and the editor.
list(APPEND APP_SOURCES
    src/features/workspace/spreadsheets/spreadsheets_registration.cpp
    src/features/workspace/spreadsheets/spreadsheet_cells.h src/features/workspace/spreadsheets/spreadsheet_cells.cpp
    src/features/workspace/spreadsheets/spreadsheets_section.h src/features/workspace/spreadsheets/spreadsheets_section.cpp
    src/features/workspace/spreadsheets/filled_cells_model.h src/features/workspace/spreadsheets/filled_cells_model.cpp
    src/features/workspace/spreadsheets/spreadsheet_editor_dialog_state.h src/features/workspace/spreadsheets/spreadsheet_editor_dialog_state.cpp
    src/features/workspace/spreadsheets/name_dialog_state.h src/features/workspace/spreadsheets/name_dialog_state.cpp
    src/features/workspace/spreadsheets/spreadsheet_handlers.h src/features/workspace/spreadsheets/spreadsheet_handlers.cpp)
list(APPEND APP_QML
    src/features/workspace/spreadsheets/NameDialog.qml
    src/features/workspace/spreadsheets/SpreadsheetEditorDialog.qml)
