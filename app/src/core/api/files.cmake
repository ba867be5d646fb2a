list(APPEND APP_SOURCES
    src/core/api/crm_api.h src/core/api/crm_api.cpp)
