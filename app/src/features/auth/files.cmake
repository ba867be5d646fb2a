list(APPEND APP_SOURCES
    src/features/auth/auth_page_state.h src/features/auth/auth_page_state.cpp
    src/features/auth/email_rule.h src/features/auth/email_rule.cpp
    src/features/auth/password_reset_dialog_state.h src/features/auth/password_reset_dialog_state.cpp)
list(APPEND APP_QML
    src/features/auth/AuthCard.qml
    src/features/auth/AuthHero.qml
    src/features/auth/AuthPage.qml
    src/features/auth/FieldLabel.qml
    src/features/auth/HeroFeature.qml
    src/features/auth/ModeSwitch.qml
    src/features/auth/PasswordResetDialog.qml)
