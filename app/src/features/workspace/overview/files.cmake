# The sections "Клиенты", "Отчёты", "Настройки" and the organization profile.
list(APPEND APP_SOURCES
    src/features/workspace/overview/overview_registration.cpp
    src/features/workspace/overview/overview_sections.h src/features/workspace/overview/overview_sections.cpp
    src/features/workspace/overview/organization_profile.h src/features/workspace/overview/organization_profile.cpp
    src/features/workspace/overview/overview_handlers.h src/features/workspace/overview/overview_handlers.cpp)
list(APPEND APP_QML
    src/features/workspace/overview/OrganizationProfileDialog.qml)
