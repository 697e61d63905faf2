# quillomere_add_ui_module(<target> URI <uri> QML_FILES <files...> [SOURCES <files...>])
# A QML module of the interface in a static library: the given QML files of the calling folder,
# plus its C++ view helpers with QML_ELEMENT, if any. Its qmldir lands at
# qrc:/<URI as path>/qmldir, so an engine with the import path "qrc:/" finds it once the
# program links <target>plugin and says Q_IMPORT_QML_PLUGIN(<URI without dots>Plugin).
function(quillomere_add_ui_module target)
  cmake_parse_arguments(M "" "URI" "QML_FILES;SOURCES" ${ARGN})
  string(REPLACE "." "/" uri_path ${M_URI})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${uri_path}
    DEPENDENCIES QtQuick Quillomere.Kit Quillomere.App
    QML_FILES ${M_QML_FILES}
    SOURCES ${M_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC quillomere_uikit Qt6::Quick Qt6::QuickControls2)
endfunction()
