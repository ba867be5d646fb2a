list(APPEND APP_SOURCES
    src/features/shell/shell_navigation.h src/features/shell/shell_navigation.cpp)
list(APPEND APP_QML
    src/features/shell/Avatar.qml
    src/features/shell/CrmShell.qml
    src/features/shell/CrmSidebar.qml
    src/features/shell/MobileNavigation.qml
    src/features/shell/ProfileMenu.qml
    src/features/shell/SidebarItem.qml
    src/features/shell/Topbar.qml)
