# vuruvizid_add_test(NAME SOURCES files... [LINKS targets...] [RENDERS|WINDOW] [NO_QT] [ENV k=v...]
#                    [PATIENCES n] [LABELS labels...] [PROGRAM target] [CASES_APART])
#
# Adds a group of GoogleTest cases to its area's test program: one program per
# folder of tests/ (tests/screens/review is the area "screens_review", its
# program `screens_review_tests`), since linking the application's libraries
# into a program per group cost most of the build's time and disk. The groups
# that draw (RENDERS) or open the application's window (WINDOW) go into the
# area's second program, `<area>_render_tests`, so that only it links the
# screens and the whole application; the rules and models link their services.
# PROGRAM names another program where a group must not share its link line
# (libkwvc's public interface links the shared library alone).
#
# Each case is its own CTest test, "NAME.Suite.Case", found by listing the
# program's cases when CTest starts (so building runs nothing) and run alone,
# with the group's ENV and LABELS and a time limit of PATIENCES of the test
# kit's patience (vuruvizid_test_time_limit; with VURUVIZID_TEST_EACH_CASE off,
# the group is one test, "NAME", unless the group asks for CASES_APART). A
# group's cases are those of the suites its own sources define, so a suite
# belongs to one group of an area.
#
# CASES_APART: the group's cases spend their time waiting, not computing (a
# real program paced to the second, a lock held for its whole wait), so even
# where groups are one test each case is its own and they wait side by side.
# In one process they waited one after the other, and such a group came last
# in the sanitizer run by minutes.
#
# Tests that draw nothing run on Qt's offscreen platform. RENDERS groups grab
# pixels, so they run with the xcb platform and Mesa's software OpenGL on one
# virtual X server that CTest starts for the whole run (the offscreen platform
# has no OpenGL and silently drops blur, glow and shadow effects). NO_QT groups
# (the C library, the SDK) use GoogleTest's own main and no Qt.
find_package(GTest REQUIRED)
include(GoogleTest)

# Test code is compiled once and run once, so optimising it only costs build
# time; the application's libraries keep the build type's optimisation, which
# the benchmarks measure.
set(VURUVIZID_TEST_COMPILE_OPTIONS -O0 CACHE STRING "Options for the tests' own sources")

# Each case its own CTest test (the default), or each group one test that runs
# its cases in one process (see _vuruvizid_add_group_test).
option(VURUVIZID_TEST_EACH_CASE "Register each test case with CTest, not each group" ON)
# The drawing cases (RENDERS) compare pixels on the virtual display. A tree
# that never runs them (the sanitizer build leaves them to the default one)
# need not compile and link them either.
option(VURUVIZID_TEST_DRAWING "Build the cases that draw on the virtual display" ON)
# Drawing groups (by name, ";" between them) a tree without the drawing cases
# builds and runs all the same: the sanitizer tree runs those that drive the
# real window through what a user does and fit its time, without their
# "renders" label (which the sanitizer run leaves out).
set(VURUVIZID_TEST_DRAWING_GROUPS "" CACHE STRING "Drawing groups built even without VURUVIZID_TEST_DRAWING")
# The test folders (areas) a tree builds and runs, ";" between them; empty
# for all. A tree that names some builds of the application only what their
# programs link (the top-level CMakeLists.txt): the ThreadSanitizer tree runs
# the areas whose code starts threads of its own, and compiling the rest of
# the application there would cost more than the run can spare.
set(VURUVIZID_TEST_AREAS "" CACHE STRING "The test folders to build and run (empty: every one)")

# Whether the calling folder's tests belong to the tree (VURUVIZID_TEST_AREAS).
function(_vuruvizid_area_is_tested out_var)
  if(NOT VURUVIZID_TEST_AREAS)
    set(${out_var} TRUE PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top_folder "${folder}")
  if(top_folder IN_LIST VURUVIZID_TEST_AREAS)
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Cases a tree's run leaves out (GoogleTest patterns, ":" between them), each
# with its reason where the preset sets it.
set(VURUVIZID_TEST_CASES_LEFT_OUT "" CACHE STRING "Cases the tree's run leaves out")

# The test kit's patience (tests/support/Patience.h): how long a test waits for
# something it expects before it takes the silence for a hang. A slow or shared
# machine makes an awaited event late, never absent, so the bound is far beyond
# any honest delay. CTest's time limits are counted in patiences too, so none
# of them ends a case that the kit would still wait for. Three minutes: the
# longest honest wait is a whole smart scan through a window on a loaded
# machine, paced to the second. The sanitizers make the code several times
# slower, and a loaded machine slows it again.
set(VURUVIZID_TEST_PATIENCE_SECONDS 180)
# Whether the tree runs under a sanitizer, for the tests themselves: a
# sanitizer tree may compile the tests' own code uninstrumented (the asan
# preset), so GCC's __SANITIZE_ADDRESS__ does not tell them.
set(VURUVIZID_TEST_UNDER_SANITIZER 0)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[a-z,]*(address|thread)")
  math(EXPR VURUVIZID_TEST_PATIENCE_SECONDS "${VURUVIZID_TEST_PATIENCE_SECONDS} * 3")
  set(VURUVIZID_TEST_UNDER_SANITIZER 1)
endif()

# vuruvizid_test_time_limit(<out-var> [patiences]): CTest's time limit for one
# case, in seconds: `patiences` of the test kit's patience (2 by default, room
# for a hang the kit reports itself and the case's own work). A case whose
# honest work may take longer than a patience on a loaded machine (a deep tree
# walked end to end, a real memory fix) asks for more.
function(vuruvizid_test_time_limit out_var)
  set(patiences 2)
  if(ARGC GREATER 1)
    set(patiences ${ARGV1})
  endif()
  math(EXPR limit "${VURUVIZID_TEST_PATIENCE_SECONDS} * ${patiences}")
  set(${out_var} ${limit} PARENT_SCOPE)
endfunction()

# Compiles `target` as test code (see VURUVIZID_TEST_COMPILE_OPTIONS). Where
# the test executables link without debug information, their own code is
# compiled without it too: it would only be written to be dropped (one test
# file took 11.2 processor-seconds without it, 14.7 with it).
function(vuruvizid_compile_as_test target)
  target_compile_options(${target} PRIVATE ${VURUVIZID_TEST_COMPILE_OPTIONS})
  target_compile_definitions(${target} PRIVATE VURUVIZID_TEST_PATIENCE_SECONDS=${VURUVIZID_TEST_PATIENCE_SECONDS}
                             VURUVIZID_TEST_UNDER_SANITIZER=${VURUVIZID_TEST_UNDER_SANITIZER})
  if(VURUVIZID_STRIP_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE -g0)
  endif()
endfunction()

# Links the executable `target` without debug information (see
# VURUVIZID_STRIP_TEST_DEBUG_INFO in the top-level CMakeLists.txt).
function(vuruvizid_strip_debug_info target)
  if(VURUVIZID_STRIP_TEST_DEBUG_INFO)
    target_link_options(${target} PRIVATE LINKER:--strip-debug)
  endif()
endfunction()

# The area of the calling folder: its path below tests/, "/" made "_".
function(_vuruvizid_test_area out_var)
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" area "${area}")
  set(${out_var} ${area} PARENT_SCOPE)
endfunction()

# vuruvizid_test_program(<out-var> [RENDERS|WINDOW] [PROGRAM target]): the
# program a group of the calling folder goes into, for settings the whole
# program shares.
function(vuruvizid_test_program out_var)
  cmake_parse_arguments(ARG "RENDERS;WINDOW" "PROGRAM" "" ${ARGN})
  if(ARG_PROGRAM)
    set(${out_var} ${ARG_PROGRAM} PARENT_SCOPE)
    return()
  endif()
  _vuruvizid_test_area(area)
  if(ARG_RENDERS OR ARG_WINDOW)
    set(${out_var} ${area}_render_tests PARENT_SCOPE)
  else()
    set(${out_var} ${area}_tests PARENT_SCOPE)
  endif()
endfunction()

function(_vuruvizid_make_test_program program no_qt)
  if(TARGET ${program})
    get_target_property(program_no_qt ${program} VURUVIZID_NO_QT)
    if(NOT program_no_qt STREQUAL no_qt)
      message(FATAL_ERROR "${program}: groups with and without Qt cannot share a program")
    endif()
    return()
  endif()
  add_executable(${program})
  set_target_properties(${program} PROPERTIES VURUVIZID_NO_QT ${no_qt})
  if(NOT no_qt)
    set_target_properties(${program} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${program} PRIVATE GTest::gtest GTest::gmock)
  if(NOT no_qt AND TARGET vuruvizid_test_support)
    target_link_libraries(${program} PRIVATE vuruvizid_test_support)
    vuruvizid_use_precompiled_headers(${program} TEST)
  else()
    target_link_libraries(${program} PRIVATE GTest::gtest_main)
    vuruvizid_use_precompiled_headers(${program} PLAIN_TEST)
  endif()
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
  vuruvizid_compile_as_test(${program})
  vuruvizid_strip_debug_info(${program})
  vuruvizid_build_in_batches(${program})
endfunction()

# The suites that `sources` define, as a GoogleTest filter ("Suite.*" and, for
# parameterised suites, "*/Suite.*").
function(_vuruvizid_suite_filter out_var)
  set(suites)
  foreach(source ${ARGN})
    if(NOT source MATCHES "\\.(cpp|c)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${path} lines REGEX "^[ \t]*TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]+[ \t]*,")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*TEST(_F|_P)?\\([ \t]*([A-Za-z0-9_]+).*" "\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(patterns)
  foreach(suite ${suites})
    list(APPEND patterns "${suite}.*" "*/${suite}.*")
  endforeach()
  list(JOIN patterns ":" filter)
  set(${out_var} "${filter}" PARENT_SCOPE)
endfunction()

# A suite in two groups of one program would run under both names.
function(_vuruvizid_claim_suites program name filter)
  string(REPLACE ":" ";" patterns "${filter}")
  foreach(pattern ${patterns})
    get_property(owner GLOBAL PROPERTY VURUVIZID_SUITE_${program}_${pattern})
    if(owner AND NOT owner STREQUAL name)
      message(FATAL_ERROR "${name} and ${owner} both define the suite ${pattern} in ${program}: rename one")
    endif()
    set_property(GLOBAL PROPERTY VURUVIZID_SUITE_${program}_${pattern} ${name})
  endforeach()
endfunction()

# One virtual X server for every RENDERS case of a CTest run: started before
# the first, stopped after the last (tests/support/virtual_display.sh). It
# picks a free display itself, so build trees test side by side; the cases
# read its number from the file it writes (tests/support/VirtualDisplay.cpp).
function(_vuruvizid_virtual_display_fixture out_environment)
  set(state ${PROJECT_BINARY_DIR}/tests/virtual-display)
  set(${out_environment} VURUVIZID_VIRTUAL_DISPLAY_FILE=${state}/display PARENT_SCOPE)
  # Once for the whole tree: CTest knows a fixture by its name alone.
  get_property(defined GLOBAL PROPERTY VURUVIZID_VIRTUAL_DISPLAY_FIXTURE)
  if(defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY VURUVIZID_VIRTUAL_DISPLAY_FIXTURE ON)
  set(script ${PROJECT_SOURCE_DIR}/tests/support/virtual_display.sh)
  add_test(NAME vuruvizid_virtual_display_start COMMAND sh ${script} start ${state})
  add_test(NAME vuruvizid_virtual_display_stop COMMAND sh ${script} stop ${state})
  vuruvizid_test_time_limit(time_limit)
  set_tests_properties(vuruvizid_virtual_display_start PROPERTIES FIXTURES_SETUP vuruvizid_virtual_display
                       TIMEOUT ${time_limit} LABELS display)
  set_tests_properties(vuruvizid_virtual_display_stop PROPERTIES FIXTURES_CLEANUP vuruvizid_virtual_display
                       TIMEOUT ${time_limit} LABELS display)
endfunction()

# Sets the group's properties on its discovered cases. gtest_discover_tests
# would flatten a list-valued ENVIRONMENT, so this file, which CTest reads after
# the discovery's, sets them itself.
function(_vuruvizid_case_properties list_var environment timeout labels fixtures)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list_var}_properties.cmake)
  set(properties "ENVIRONMENT [==[${environment}]==] TIMEOUT ${timeout}")
  if(labels)
    string(APPEND properties " LABELS [==[${labels}]==]")
  endif()
  if(fixtures)
    string(APPEND properties " FIXTURES_REQUIRED ${fixtures}")
  endif()
  file(WRITE ${file}
    "if(${list_var})\n"
    "  set_tests_properties(\${${list_var}} PROPERTIES ${properties})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# The group as one CTest test: its program runs all the group's cases in one
# process, as a group ran before the programs were merged. For the sanitizer
# run, where starting an instrumented program costs up to a second, which over
# every case came to half of the run's processor time. A group's cases run one
# after the other, so its time limit covers several cases' limits.
function(_vuruvizid_add_group_test name program filter environment timeout labels fixtures)
  add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
  math(EXPR group_timeout "${timeout} * 4")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${group_timeout})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  if(fixtures)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
endfunction()

function(vuruvizid_add_test name)
  cmake_parse_arguments(ARG "RENDERS;WINDOW;NO_QT;CASES_APART" "PATIENCES;PROGRAM" "SOURCES;LINKS;ENV;LABELS" ${ARGN})
  set(drawing_group_named FALSE)
  if(name IN_LIST VURUVIZID_TEST_DRAWING_GROUPS)
    set(drawing_group_named TRUE)
  endif()
  if(ARG_RENDERS AND NOT VURUVIZID_TEST_DRAWING AND NOT drawing_group_named)
    return()
  endif()
  _vuruvizid_area_is_tested(tested)
  if(NOT tested)
    return()
  endif()
  set(no_qt FALSE)
  if(ARG_NO_QT OR NOT TARGET vuruvizid_test_support)
    set(no_qt TRUE)
  endif()
  set(kind)
  if(ARG_RENDERS)
    set(kind RENDERS)
  elseif(ARG_WINDOW)
    set(kind WINDOW)
  endif()
  vuruvizid_test_program(program ${kind} PROGRAM ${ARG_PROGRAM})
  _vuruvizid_make_test_program(${program} ${no_qt})
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LINKS})
  # The shared headers are C++: C sources parse their own.
  set(c_sources ${ARG_SOURCES})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  if(c_sources)
    set_source_files_properties(${c_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()

  _vuruvizid_suite_filter(filter ${ARG_SOURCES})
  if(NOT filter)
    message(FATAL_ERROR "${name}: its sources define no test suite")
  endif()
  _vuruvizid_claim_suites(${program} ${name} "${filter}")
  if(VURUVIZID_TEST_CASES_LEFT_OUT)
    string(APPEND filter "-${VURUVIZID_TEST_CASES_LEFT_OUT}")
  endif()

  set(environment "TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "TEST_BINARY_DIR=${PROJECT_BINARY_DIR}" ${ARG_ENV})
  set(fixtures)
  if(ARG_RENDERS)
    _vuruvizid_virtual_display_fixture(display_environment)
    list(APPEND environment QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QT_QUICK_BACKEND= ${display_environment})
    set(fixtures vuruvizid_virtual_display)
    # The sanitizer run leaves the drawing cases out by this label: they
    # compare pixels, which the sanitizers do not look at, at many times
    # the cost. The groups a tree names in VURUVIZID_TEST_DRAWING_GROUPS
    # without building the others are there to run.
    if(VURUVIZID_TEST_DRAWING OR NOT drawing_group_named)
      list(APPEND ARG_LABELS renders)
    endif()
  else()
    list(APPEND environment QT_QPA_PLATFORM=offscreen)
  endif()
  if(NOT ARG_PATIENCES)
    set(ARG_PATIENCES 2)
  endif()
  vuruvizid_test_time_limit(time_limit ${ARG_PATIENCES})

  if(NOT VURUVIZID_TEST_EACH_CASE AND NOT ARG_CASES_APART)
    _vuruvizid_add_group_test(${name} ${program} "${filter}" "${environment}" ${time_limit} "${ARG_LABELS}"
                              "${fixtures}")
    return()
  endif()
  set(list_var vuruvizid_cases_${name})
  gtest_discover_tests(${program}
    TEST_FILTER "${filter}"
    TEST_PREFIX "${name}."
    TEST_LIST ${list_var}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${time_limit}
    # A case's name is its own (its suite names it by its parameters): CTest
    # would add the case's printed value, raw bytes and pointers for a struct,
    # so the names changed at every run.
    NO_PRETTY_VALUES)
  _vuruvizid_case_properties(${list_var} "${environment}" ${time_limit} "${ARG_LABELS}" "${fixtures}")
endfunction()

# vuruvizid_add_test_library(NAME SOURCES files... [LINKS targets...] [NO_QT])
#
# A library of the test kit (tests/support): helpers that several programs
# share, compiled once as test code.
function(vuruvizid_add_test_library name)
  cmake_parse_arguments(ARG "NO_QT" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Where only some areas are tested, a library is built for the programs
  # that link it (the window's links the whole application).
  if(VURUVIZID_TEST_AREAS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} GTest::gtest GTest::gmock)
  vuruvizid_compile_as_test(${name})
  vuruvizid_build_in_batches(${name})
  if(NOT ARG_NO_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    vuruvizid_use_precompiled_headers(${name} TEST_LIBRARY)
  endif()
endfunction()
