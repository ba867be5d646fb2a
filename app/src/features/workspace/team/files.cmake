# The section "Команда и филиалы": the team's rows and the section frame.
list(APPEND APP_SOURCES
    src/features/workspace/team/team_section.h src/features/workspace/team/team_section.cpp)
