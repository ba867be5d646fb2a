# The section "Команда и филиалы": the team's rows, its handlers and its three dialogs.
list(APPEND APP_SOURCES
    src/features/workspace/team/team_registration.cpp
    src/features/workspace/team/team_roles.h src/features/workspace/team/team_roles.cpp
    src/features/workspace/team/team_section.h src/features/workspace/team/team_section.cpp
    src/features/workspace/team/team_dialogs.h src/features/workspace/team/team_dialogs.cpp
    src/features/workspace/team/team_handlers.h src/features/workspace/team/team_handlers.cpp)
list(APPEND APP_QML
    src/features/workspace/team/TeamInviteDialog.qml
    src/features/workspace/team/TeamMemberDialog.qml
    src/features/workspace/team/LocationDialog.qml
    src/features/workspace/team/TeamEmailField.qml
    src/features/workspace/team/TeamSwitchField.qml)
