# The section "Таблицы": the organization's spreadsheets.
list(APPEND APP_SOURCES
    src/features/workspace/spreadsheets/spreadsheets_section.h src/features/workspace/spreadsheets/spreadsheets_section.cpp)
