# The sections "Клиенты", "Отчёты", "Настройки", the fallback, and the organization profile.
list(APPEND APP_SOURCES)
list(APPEND APP_QML)
