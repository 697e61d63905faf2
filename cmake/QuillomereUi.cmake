# quillomere_add_ui_module(<target> URI <uri>)
# A QML module of the interface in a static library: every *.qml file of the calling folder,
# plus its *.cpp/*.h files (view helpers with QML_ELEMENT). Its qmldir lands at
# qrc:/<URI as path>/qmldir, so an engine with the import path "qrc:/" finds it once the
# program links <target>plugin and says Q_IMPORT_QML_PLUGIN(<URI without dots>Plugin).
function(quillomere_add_ui_module target)
  cmake_parse_arguments(M "" "URI" "" ${ARGN})
  file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  file(GLOB cpp_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  string(REPLACE "." "/" uri_path ${M_URI})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${uri_path}
    QML_FILES ${qml_files}
    SOURCES ${cpp_files})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC quillomere_uikit Qt6::Quick Qt6::QuickControls2)
endfunction()
