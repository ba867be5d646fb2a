list(APPEND APP_SOURCES
    src/core/updates/update_service.h src/core/updates/update_service.cpp)
