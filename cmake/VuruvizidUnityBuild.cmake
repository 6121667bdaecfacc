# Batched ("unity") compilation: a target's sources are compiled a batch at a
# time, each batch one translation unit that includes them. Our sources spend
# most of their compile time parsing the same Qt, QCoro and GoogleTest headers
# and instantiating the same templates; a batch pays for that once. Measured on
# the engine's eight test files: 87 processor-seconds one by one, 17 in one
# batch. Qt's generated sources (type registrations, the QML cache) opt out
# themselves.
#
# Sixteen to a batch: the larger batch pays for the shared headers half as
# often. Measured one batch after another on one processor: five of the
# application's libraries (shared, cleanup, platform, review screens, engine)
# took 160 processor-seconds in batches of sixteen against 223 in batches of
# eight, three test programs 69 against 84. On CI's two processors every
# processor-second of the build is waited for; a developer's machine with many
# processors still finds more batches than processors.
#
# The price: a file's batch is recompiled when the file changes, and names at
# file scope (static functions, anonymous namespaces) must be unique across a
# target. Turn the option off to compile file by file.
#
#   vuruvizid_build_in_batches(<target>)

option(VURUVIZID_UNITY_BUILD "Compile each target's sources in batches" ON)
set(VURUVIZID_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a batched target")

function(vuruvizid_build_in_batches target)
  if(NOT VURUVIZID_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${VURUVIZID_UNITY_BATCH_SIZE})
  # A class defined in a .cpp file that holds a member of a type from that
  # file's anonymous namespace is fine in its own translation unit; included
  # into a batch, GCC takes the file for a header and warns.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endfunction()
