list(APPEND APP_SOURCES
    src/core/api/api_exception.h src/core/api/api_exception.cpp
    src/core/api/network_error.h
    src/core/api/user_message.h src/core/api/user_message.cpp
    src/core/api/crm_api.h src/core/api/crm_api.cpp)
