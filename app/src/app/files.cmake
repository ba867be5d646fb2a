list(APPEND APP_SOURCES
    src/app/crm_app.h src/app/crm_app.cpp
    src/app/session_flow_state.h src/app/session_flow_state.cpp
    src/app/update_dialog_state.h src/app/update_dialog_state.cpp
    src/app/update_gate_state.h src/app/update_gate_state.cpp)
list(APPEND APP_QML
    src/app/Main.qml
    src/app/SessionFlow.qml
    src/app/UpdateDialog.qml
    src/app/UpdateGate.qml)
