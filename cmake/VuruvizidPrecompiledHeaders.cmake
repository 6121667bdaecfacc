# Precompiled headers for the heavy headers every translation unit pulls in
# (Qt, QCoro, nlohmann-json, GoogleTest), for machines where loading one is
# cheaper than parsing the headers again (see the option below).
#
# Each header set is compiled once, in a small host target, and every other
# target reuses it (REUSE_FROM). GCC uses a precompiled header only when the
# options that shape code generation match, so there are two hosts: one for
# libraries (-fPIC) and one for executables (-fPIE). -Winvalid-pch shows any
# target that falls back to parsing the headers. The tests' own code is
# compiled without optimisation (cmake/VuruvizidTesting.cmake), and the level
# shapes code generation too, so the test kinds have hosts of their own at
# that level: TEST and PLAIN_TEST for test programs, TEST_LIBRARY for the test
# kit's libraries.
#
#   vuruvizid_use_precompiled_headers(<target> LIBRARY|EXECUTABLE|TEST|PLAIN_TEST|TEST_LIBRARY)

set(VURUVIZID_PCH_HEADERS
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <stdexcept> <string> <string_view> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QList>
  <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariantMap>
  <QCoroTask> <QCoroFuture>
  <nlohmann/json.hpp>)
set(VURUVIZID_PCH_TEST_HEADERS ${VURUVIZID_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
set(VURUVIZID_PCH_PLAIN_TEST_HEADERS <cstdint> <functional> <memory> <string> <vector>
  <gtest/gtest.h> <gmock/gmock.h>)

# Off by default: measured on our build machines, a translation unit that
# loads the 210-245 MB header spent as much user time as one that parses the
# headers it includes, plus three times the system time to map the file in;
# over samples of the tree's own sources the build cost 31 % more processor
# time with it. Each source includes what it uses, so either way builds.
option(VURUVIZID_PRECOMPILED_HEADERS "Precompile the heavy common headers" OFF)

set(_vuruvizid_pch_dir ${CMAKE_CURRENT_LIST_DIR})

function(_vuruvizid_pch_host name kind)
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Host of a shared precompiled header.\n")
  endif()
  if(kind MATCHES "LIBRARY$")
    add_library(${name} STATIC ${source})
  else()
    file(WRITE ${source} "// Host of a shared precompiled header.\nint main() { return 0; }\n")
    add_executable(${name} ${source})
  endif()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  if(kind MATCHES "TEST")
    vuruvizid_compile_as_test(${name})
  endif()
  if(kind STREQUAL "PLAIN_TEST")
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${name} PRIVATE ${VURUVIZID_PCH_PLAIN_TEST_HEADERS})
    return()
  endif()
  # Only what every user also has: GCC refuses a precompiled header made with a
  # macro (such as QT_QML_LIB) that the translation unit does not define.
  target_link_libraries(${name} PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  if(kind STREQUAL "TEST" OR kind STREQUAL "TEST_LIBRARY")
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(${name} PRIVATE ${VURUVIZID_PCH_TEST_HEADERS})
  else()
    target_precompile_headers(${name} PRIVATE ${VURUVIZID_PCH_HEADERS})
  endif()
endfunction()

function(vuruvizid_use_precompiled_headers target kind)
  if(NOT VURUVIZID_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT kind STREQUAL "PLAIN_TEST" AND NOT TARGET Qt6::Core)
    return()
  endif()
  string(TOLOWER ${kind} suffix)
  set(host vuruvizid_pch_${suffix})
  _vuruvizid_pch_host(${host} ${kind})
  # The shared headers are C++: C sources of the target parse their own.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  if(NOT kind STREQUAL "PLAIN_TEST")
    target_link_libraries(${target} PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  endif()
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
