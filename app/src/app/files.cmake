list(APPEND APP_SOURCES
    src/app/crm_app.h src/app/crm_app.cpp
    src/app/session_flow_state.h src/app/session_flow_state.cpp)
list(APPEND APP_QML
    src/app/Main.qml
    src/app/SessionFlow.qml
    src/app/UpdateGate.qml)
