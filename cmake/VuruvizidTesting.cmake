# vuruvizid_add_test(NAME SOURCES files... [LINKS targets...] [RENDERS] [NO_QT] [ENV k=v...]
#                    [TIMEOUT seconds] [LABELS labels...])
#
# One GoogleTest executable registered with CTest as one test. Tests that draw
# nothing run on Qt's offscreen platform. RENDERS tests grab pixels, so they run
# under xvfb-run with the xcb platform and Mesa's software OpenGL: the offscreen
# platform has no OpenGL and silently drops blur, glow and shadow effects.
# NO_QT tests (the C library, the SDK) use GoogleTest's own main and no Qt.
find_package(GTest REQUIRED)

# Each test links most of the application; with its debug information copied
# into every one of 130-odd executables a build took more than 10 GB of disk,
# more than a CI machine has. The objects keep theirs (a debugger session on a
# test rebuilds with this off); the sanitizer builds keep it for their reports.
option(VURUVIZID_STRIP_TEST_DEBUG_INFO "Link the test executables without debug information" ON)

function(vuruvizid_add_test name)
  cmake_parse_arguments(ARG "RENDERS;NO_QT" "TIMEOUT" "SOURCES;LINKS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(NOT ARG_NO_QT AND TARGET vuruvizid_test_support)
    target_link_libraries(${name} PRIVATE vuruvizid_test_support)
    vuruvizid_use_precompiled_headers(${name} TEST)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    vuruvizid_use_precompiled_headers(${name} PLAIN_TEST)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(VURUVIZID_STRIP_TEST_DEBUG_INFO)
    target_link_options(${name} PRIVATE LINKER:--strip-debug)
  endif()

  set(environment "TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "TEST_BINARY_DIR=${PROJECT_BINARY_DIR}" ${ARG_ENV})
  if(ARG_RENDERS)
    add_test(NAME ${name}
             COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
    list(APPEND environment QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 QT_QUICK_BACKEND=)
  else()
    add_test(NAME ${name} COMMAND ${name})
    list(APPEND environment QT_QPA_PLATFORM=offscreen)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${ARG_TIMEOUT}
                       LABELS "${ARG_LABELS}")
endfunction()
