# Theme, brand mark and the shared controls; the fonts and the brand image as resources.
list(APPEND APP_SOURCES
    src/ui/crm_theme.h src/ui/crm_theme.cpp
    src/ui/editable_text.h src/ui/editable_text.cpp
    src/ui/text_case.h src/ui/text_case.cpp
    src/ui/clipboard.h src/ui/clipboard.cpp)
set_source_files_properties(src/ui/CrmIcons.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
list(APPEND APP_QML
    src/ui/BrandMark.qml
    src/ui/CrmApplicationWindow.qml
    src/ui/CrmButton.qml
    src/ui/CrmCard.qml
    src/ui/CrmChip.qml
    src/ui/CrmDivider.qml
    src/ui/CrmIcon.qml
    src/ui/CrmIconButton.qml
    src/ui/CrmIcons.qml
    src/ui/CrmLoadingBar.qml
    src/ui/CrmOutlinedButton.qml
    src/ui/CrmScrim.qml
    src/ui/CrmShadow.qml
    src/ui/CrmSpinner.qml
    src/ui/CrmTextButton.qml
    src/ui/CrmTextField.qml
    src/ui/CrmToolTip.qml)

# Roboto and the Material icon font come from Debian's fonts-roboto and
# fonts-material-design-icons-iconfont (Apache-2.0 both) and are bundled so that machines
# without them draw the same.
set(VELMORA_FONT_SOURCES
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
    /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf
    /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
foreach(font IN LISTS VELMORA_FONT_SOURCES)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Missing font ${font}: run scripts/deps")
    endif()
    get_filename_component(font_name ${font} NAME)
    set(bundled ${CMAKE_CURRENT_BINARY_DIR}/assets/fonts/${font_name})
    configure_file(${font} ${bundled} COPYONLY)
    set_source_files_properties(${bundled} PROPERTIES QT_RESOURCE_ALIAS assets/fonts/${font_name})
    list(APPEND APP_RESOURCES ${bundled})
endforeach()

# The brand image is our own SVG, rendered to PNG while building.
set(brand_png ${CMAKE_CURRENT_BINARY_DIR}/assets/brand/brand-mark.png)
add_custom_command(
    OUTPUT ${brand_png}
    COMMAND velmora_svg_to_png ${CMAKE_CURRENT_SOURCE_DIR}/assets/brand/brand-mark.svg ${brand_png} 256
    DEPENDS velmora_svg_to_png ${CMAKE_CURRENT_SOURCE_DIR}/assets/brand/brand-mark.svg
    COMMENT "Rendering the brand mark")
set_source_files_properties(${brand_png} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS assets/brand/brand-mark.png)
list(APPEND APP_GENERATED_RESOURCES ${brand_png})
