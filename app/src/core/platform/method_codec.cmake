# The method codec as a small library of its own: plain C++ that the app and the native Windows
# host (built without Qt) both link, so the bytes one writes are decoded by the very same code.
# Included by the app and by the Windows host's build; VELMORA_SOURCE_DIR names the repository.
if(NOT TARGET crm_method_codec)
    add_library(crm_method_codec STATIC
        ${VELMORA_SOURCE_DIR}/app/src/core/platform/method_codec.h
        ${VELMORA_SOURCE_DIR}/app/src/core/platform/method_codec.cpp)
    target_include_directories(crm_method_codec PUBLIC ${VELMORA_SOURCE_DIR}/app/src)
    # Linked into the shared app library too.
    set_target_properties(crm_method_codec PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
endif()
