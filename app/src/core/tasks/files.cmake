# Helpers for coroutines nobody awaits.
list(APPEND APP_SOURCES
    src/core/tasks/detached.h)
