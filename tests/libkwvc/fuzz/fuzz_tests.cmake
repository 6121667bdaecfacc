# The fuzz targets as CTest tests: one build step, then each target for a
# bounded time. Skipped where clang's libFuzzer is not installed.
find_program(KWVC_CLANGXX clang++)
if(KWVC_CLANGXX)
  set(kwvc_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz-build)
  set(kwvc_fuzz_script ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz.sh)
  add_test(NAME libkwvc_fuzz_build COMMAND ${kwvc_fuzz_script} build ${kwvc_fuzz_dir})
  # The build compiles the whole library with clang's sanitizers.
  vuruvizid_test_time_limit(build_time_limit 4)
  set_tests_properties(libkwvc_fuzz_build PROPERTIES FIXTURES_SETUP kwvc_fuzz TIMEOUT ${build_time_limit} LABELS fuzz)
  vuruvizid_test_time_limit(run_time_limit)
  foreach(target response framed_reply ini json_path json_check)
    add_test(NAME libkwvc_fuzz_${target} COMMAND ${kwvc_fuzz_script} run ${kwvc_fuzz_dir} ${target} 20)
    set_tests_properties(libkwvc_fuzz_${target} PROPERTIES FIXTURES_REQUIRED kwvc_fuzz TIMEOUT ${run_time_limit} LABELS fuzz)
  endforeach()
endif()
