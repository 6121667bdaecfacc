# vuruvizid_add_subsystem(NAME [ONE_OBJECT_PER_SOURCE] [LINKS targets...])
#
# Builds one subsystem folder as the static library `vuruvizid_<NAME>` from every
# .cpp/.h below it. Sources are globbed so that a new type only needs a new
# file pair; CONFIGURE_DEPENDS re-runs the glob when files appear or go.
# Include paths are rooted at app/, so code includes "shared/model/StepResult.h".
# A folder below a subsystem that has a CMakeLists.txt of its own is a target
# of its own (app/screens/dashboard/cards): its files are left out of the
# folder's recursive glob.
#
# A program takes from a static library only the objects it calls into, and
# only the shared libraries those objects call: a batch of sources is one
# object, so a caller of one source in it gets the others' libraries too.
# That is why a part that binds a heavy library (D-Bus, libsecret, Qt Gui or
# Network) is a folder and target of its own, and the small headless driver
# starts without them. ONE_OBJECT_PER_SOURCE compiles a small library source
# by source, for one whose users each need only some of its files.
function(vuruvizid_drop_nested_targets sources_var folder)
  set(sources ${${sources_var}})
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${folder}/*/CMakeLists.txt)
  foreach(nested_list ${nested_lists})
    get_filename_component(nested_folder ${nested_list} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_folder}/")
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()

function(vuruvizid_add_subsystem name)
  cmake_parse_arguments(ARG "ONE_OBJECT_PER_SOURCE" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  vuruvizid_drop_nested_targets(sources ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT sources)
    # A folder that has no types yet still gives its target, so dependants link.
    add_library(vuruvizid_${name} INTERFACE)
    target_include_directories(vuruvizid_${name} INTERFACE ${PROJECT_SOURCE_DIR}/app)
    target_link_libraries(vuruvizid_${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(vuruvizid_${name} STATIC ${sources})
  target_include_directories(vuruvizid_${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_compile_options(vuruvizid_${name} PRIVATE -Wall -Wextra)
  target_link_libraries(vuruvizid_${name} PUBLIC ${ARG_LINKS})
  set_target_properties(vuruvizid_${name} PROPERTIES AUTOMOC ON)
  vuruvizid_use_precompiled_headers(vuruvizid_${name} LIBRARY)
  if(NOT ARG_ONE_OBJECT_PER_SOURCE)
    vuruvizid_build_in_batches(vuruvizid_${name})
  endif()
endfunction()

# vuruvizid_add_section(TARGET)
#
# Marks a screens library as one of the main window's sections: the
# application's executable links every section (app/app/main), so a new
# section needs no line in any other CMake file.
function(vuruvizid_add_section target)
  set_property(GLOBAL APPEND PROPERTY VURUVIZID_SECTIONS ${target})
endfunction()

# The benchmark and tool executables of the calling folder (and below) link
# without debug information where the tests do (VURUVIZID_STRIP_TEST_DEBUG_INFO),
# so their own sources are compiled without it too: it would only be written
# to be dropped. They keep the build type's optimisation.
function(vuruvizid_build_folder_without_debug_info)
  if(VURUVIZID_STRIP_TEST_DEBUG_INFO)
    add_compile_options(-g0)
    add_link_options(LINKER:--strip-debug)
  endif()
endfunction()
