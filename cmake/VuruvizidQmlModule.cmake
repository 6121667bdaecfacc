include_guard(GLOBAL)
include(VuruvizidSubsystem)

# vuruvizid_add_qml_module(<target> URI <uri>
#                          [SOURCES files...] [QML_FILES files...] [RESOURCES files...]
#                          [EXCLUDE regex] [DEPENDENCIES modules...] [LINKS targets...])
#
# One QML module over one static library, the way every screens folder (and
# the design system, the shell, the design gallery) is built:
#
# - Without SOURCES, every .cpp/.h below the folder is a source (EXCLUDE drops
#   paths matching a regex, e.g. the executable's own main). Without QML_FILES,
#   the .qml files of its qml/ subfolder are taken (a module's QML lives there,
#   beside its C++); without RESOURCES, the pictures under assets/. A QML file
#   in qml/ is aliased to the module's root, so files refer to each other by
#   name alone and load as qrc:/qt/qml/<uri path>/<File>.qml.
# - The module is laid out by URI under <build>/qml, so the QML tools of the
#   modules that import this one find it there.
# - Its static plugin is linked to the library; a C++ file of the module says
#   Q_IMPORT_QML_PLUGIN(<Uri_With_Underscores>Plugin) to keep it from being dropped.
# - Registered types are included by their bare file names (see below), so
#   two headers of one module must not share a name.
# - qmllint runs over the module's QML files as the CTest test
#   qml_lint_<target>, which fails on any warning: a screen's QML binds to typed
#   C++ properties, so a misspelt or untyped access is caught before it runs.
# Debian's Qt5Compat.GraphicalEffects names a private module whose type file
# it does not ship, so every file that imports it would lint with an import
# warning. qmllint reads a copy of the two modules with an empty type file for
# the private one (it holds QML files only), placed before the system's.
function(_vuruvizid_qmllint_import_overlay result)
  set(system ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}/Qt5Compat/GraphicalEffects)
  set(overlay ${PROJECT_BINARY_DIR}/qmllint-imports)
  if(NOT EXISTS ${system}/qmldir OR EXISTS ${system}/private/plugins.qmltypes)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS ${overlay}/Qt5Compat/GraphicalEffects/private/plugins.qmltypes)
    file(GLOB module_files ${system}/qmldir ${system}/*.qmltypes ${system}/*.qml)
    file(GLOB private_files ${system}/private/qmldir ${system}/private/*.qml)
    file(COPY ${module_files} DESTINATION ${overlay}/Qt5Compat/GraphicalEffects)
    file(COPY ${private_files} DESTINATION ${overlay}/Qt5Compat/GraphicalEffects/private)
    file(WRITE ${overlay}/Qt5Compat/GraphicalEffects/private/plugins.qmltypes
         "import QtQuick.tooling 1.2\nModule {}\n")
  endif()
  set(${result} ${overlay} PARENT_SCOPE)
endfunction()

function(vuruvizid_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI;EXCLUDE" "SOURCES;QML_FILES;RESOURCES;DEPENDENCIES;LINKS" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "vuruvizid_add_qml_module(${target}) needs a URI")
  endif()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})

  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    vuruvizid_drop_nested_targets(ARG_SOURCES ${folder})
    if(ARG_EXCLUDE)
      list(FILTER ARG_SOURCES EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
  endif()
  if(NOT ARG_QML_FILES)
    file(GLOB ARG_QML_FILES RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/qml/*.qml)
  endif()
  if(NOT ARG_RESOURCES)
    file(GLOB ARG_RESOURCES RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/assets/*.svg)
  endif()
  foreach(qml_file ${ARG_QML_FILES})
    if(qml_file MATCHES "^qml/")
      get_filename_component(alias ${qml_file} NAME)
      set_source_files_properties(${qml_file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
    endif()
  endforeach()

  string(REPLACE "." "/" uri_path ${ARG_URI})
  set(no_cachegen)
  if(NOT VURUVIZID_QML_CACHEGEN)
    set(no_cachegen NO_CACHEGEN)
  endif()
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml/${uri_path}
    SOURCES ${ARG_SOURCES}
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
    ${no_cachegen}
  )
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  # Qt 6.4's type registration includes each registered header by its bare
  # name, so the folders of the module's headers are on its include path.
  set(header_folders "")
  foreach(source ${ARG_SOURCES})
    if(source MATCHES "\\.h$")
      get_filename_component(header_path ${source} ABSOLUTE BASE_DIR ${folder})
      get_filename_component(header_folder ${header_path} DIRECTORY)
      list(APPEND header_folders ${header_folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_folders)
  target_include_directories(${target} PRIVATE ${header_folders})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  vuruvizid_use_precompiled_headers(${target} LIBRARY)
  vuruvizid_build_in_batches(${target})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} ${target}plugin)

  _vuruvizid_qmllint_import_overlay(lint_imports)
  if(lint_imports)
    set_target_properties(${target} PROPERTIES QT_QML_IMPORT_PATH ${lint_imports})
  endif()

  if(VURUVIZID_BUILD_TESTS)
    # The lint target depends on every module's type registration, so the
    # test lints against the types the build has now.
    add_test(NAME qml_lint_${target}
             COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target ${target}_qmllint)
    # One build at a time in the build folder.
    vuruvizid_test_time_limit(time_limit)
    set_tests_properties(qml_lint_${target} PROPERTIES LABELS "lint" TIMEOUT ${time_limit} RESOURCE_LOCK build_folder)
  endif()
endfunction()
