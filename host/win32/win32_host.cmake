# The Windows host without Qt: the windows, the update channel and the program's start. Included
# by the Windows build of crm_velmora and by the MinGW-w64 build of its tests, which run under
# Wine. VELMORA_SOURCE_DIR names the repository.

set(VELMORA_WIN32_DIR ${VELMORA_SOURCE_DIR}/host/win32)
include(${VELMORA_SOURCE_DIR}/app/src/core/platform/method_codec.cmake)

add_library(crm_host_win32 STATIC
    ${VELMORA_WIN32_DIR}/console.h ${VELMORA_WIN32_DIR}/console.cpp
    ${VELMORA_WIN32_DIR}/host_main.h ${VELMORA_WIN32_DIR}/host_main.cpp
    ${VELMORA_WIN32_DIR}/main_window.h ${VELMORA_WIN32_DIR}/main_window.cpp
    ${VELMORA_WIN32_DIR}/update_channel.h ${VELMORA_WIN32_DIR}/update_channel.cpp
    ${VELMORA_WIN32_DIR}/updater_command.h ${VELMORA_WIN32_DIR}/updater_command.cpp
    ${VELMORA_WIN32_DIR}/view_controller.h
    ${VELMORA_WIN32_DIR}/win32_window.h ${VELMORA_WIN32_DIR}/win32_window.cpp
    ${VELMORA_SOURCE_DIR}/host/core/update_call.h ${VELMORA_SOURCE_DIR}/host/core/update_call.cpp)
target_include_directories(crm_host_win32 PUBLIC
    ${VELMORA_WIN32_DIR} ${VELMORA_SOURCE_DIR}/host/core ${VELMORA_SOURCE_DIR}/app/src)
target_compile_definitions(crm_host_win32 PUBLIC
    UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(crm_host_win32 PUBLIC crm_method_codec user32 gdi32 shell32 ole32 advapi32 dwmapi shcore)
set_target_properties(crm_host_win32 PROPERTIES AUTOMOC OFF)

# velmora_add_win32_resources(<target>): the application manifest, the version resource and icon
# 101, for VELMORA_VERSION and VELMORA_BUILD_NUMBER.
function(velmora_add_win32_resources target)
    string(REPLACE "." ";" version_parts "${VELMORA_VERSION}")
    list(GET version_parts 0 VERSION_MAJOR)
    list(GET version_parts 1 VERSION_MINOR)
    list(GET version_parts 2 VERSION_PATCH)
    set(VERSION_TEXT "${VELMORA_VERSION}+${VELMORA_BUILD_NUMBER}")
    set(VERSION_NUMBERS "${VERSION_MAJOR},${VERSION_MINOR},${VERSION_PATCH},${VELMORA_BUILD_NUMBER}")
    set(RESOURCE_DIR ${VELMORA_WIN32_DIR}/resources)
    configure_file(${RESOURCE_DIR}/crm_velmora.rc.in ${CMAKE_CURRENT_BINARY_DIR}/crm_velmora.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/crm_velmora.rc)
    if(MSVC)
        # The MSVC linker writes the manifest itself and takes ours as its input.
        target_sources(${target} PRIVATE ${RESOURCE_DIR}/crm_velmora.exe.manifest)
    else()
        set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/crm_velmora.rc APPEND PROPERTY
            COMPILE_DEFINITIONS VELMORA_EMBED_MANIFEST)
    endif()
endfunction()
