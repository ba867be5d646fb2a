list(APPEND APP_QML src/features/auth/AuthPage.qml)
