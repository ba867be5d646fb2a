# The app's side of the update channel; its method codec is a library of its own (method_codec.cmake).
list(APPEND APP_SOURCES
    src/core/platform/platform_channel.h src/core/platform/platform_channel.cpp)
