list(APPEND APP_SOURCES
    src/core/platform/method_codec.h src/core/platform/method_codec.cpp
    src/core/platform/platform_channel.h src/core/platform/platform_channel.cpp)
