list(APPEND APP_SOURCES
    src/core/http/network_error.h src/core/http/network_error.cpp
    src/core/http/http_client.h src/core/http/http_client.cpp)
