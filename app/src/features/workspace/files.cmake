# The workspace screen: its controller, the dialog seam and router, the notice queue and the
# frames shared by the sections. Each section lists its own files under its folder.
list(APPEND APP_SOURCES
    src/features/workspace/dialog_host.h src/features/workspace/dialog_host.cpp
    src/features/workspace/form_state.h src/features/workspace/form_state.cpp
    src/features/workspace/workspace_change.h src/features/workspace/workspace_change.cpp
    src/features/workspace/dialog_field_rules.h src/features/workspace/dialog_field_rules.cpp
    src/features/workspace/notice_queue.h src/features/workspace/notice_queue.cpp
    src/features/workspace/workspace_session.h src/features/workspace/workspace_session.cpp
    src/features/workspace/page_handlers.h src/features/workspace/page_handlers.cpp
    src/features/workspace/section_view.h
    src/features/workspace/section.h src/features/workspace/section.cpp
    src/features/workspace/workspace_sections.h src/features/workspace/workspace_sections.cpp
    src/features/workspace/section_overview.h src/features/workspace/section_overview.cpp
    src/features/workspace/section_builder.h src/features/workspace/section_builder.cpp)
list(APPEND APP_QML
    src/features/workspace/OrdersPage.qml
    src/features/workspace/DialogRouter.qml
    src/features/workspace/FormDialog.qml
    src/features/workspace/DialogField.qml
    src/features/workspace/ChoiceField.qml
    src/features/workspace/ErrorState.qml
    src/features/workspace/SectionOverview.qml
    src/features/workspace/SectionRow.qml
    src/features/workspace/StateStrip.qml
    src/features/workspace/NoticeBar.qml)
