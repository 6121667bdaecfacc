#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"

# The two sanitizer trees build while the default tree's tests run: many cases
# spend most of their time waiting, and the builds take the processor time they
# leave (on two processors these builds were twenty of the forty-nine minutes,
# one after the other). Their niceness orders the two builds; where the kernel
# schedules each session as a group (sched_autogroup_enabled), it does not put
# them below the tests, which then share the processors with them. The
# ThreadSanitizer tree, the smaller and the first tested, goes before the
# AddressSanitizer one. Each build writes its own log, shown when its tests
# start; the script's end stops a build still running.
mkdir -p build
background_builds=()
stop_background_builds() {
  local group
  for group in "${background_builds[@]}"; do
    # The group, or the process alone if it has not yet made its group.
    kill -- "-$group" 2>/dev/null || kill "$group" 2>/dev/null || true
  done
}
trap stop_background_builds EXIT
build_in_background() {
  local preset=$1 niceness=$2
  # setsid: the build is a process group of its own, which the trap ends whole
  # (-w: should setsid have to fork, it still ends with the build).
  setsid -w nice -n "$niceness" bash -c \
    "cmake --preset $preset && cmake --build --preset $preset --parallel $(nproc)" \
    >"build/$preset-build.log" 2>&1 &
  background_builds+=("$!")
}
await_background_build() {
  local preset=$1 pid=$2 status=0
  wait "$pid" || status=$?
  cat "build/$preset-build.log"
  if [ "$status" -ne 0 ]; then
    echo "The $preset build failed (exit status $status)." >&2
    exit "$status"
  fi
}
build_in_background tsan 10
tsan_build=${background_builds[-1]}
build_in_background asan 19
asan_build=${background_builds[-1]}

# At least four tests at a time: many cases spend most of their time waiting
# (a smart scan paced to the second, a local server's reply), and one case per
# processor left a two-processor machine idle two fifths of the test run. On
# eight processors one per processor already overlaps them, and twice that
# many starved the drawing cases (a start-up screenshot came before its text).
test_jobs=$(( $(nproc) > 4 ? $(nproc) : 4 ))
ctest --preset default --parallel "$test_jobs"

# libkwvc alone under ThreadSanitizer, in a build tree of its own that holds
# only the library and all of its tests (the preset says which cases it
# leaves out and why).
await_background_build tsan "$tsan_build"
ctest --preset tsan --parallel "$test_jobs"

# The application's libraries and libkwvc under AddressSanitizer and
# UndefinedBehaviorSanitizer: every unit, model and window test, each group in
# one process (the preset says what it leaves out and why).
await_background_build asan "$asan_build"
ctest --preset asan --parallel "$test_jobs"
