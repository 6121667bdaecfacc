#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"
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
cmake --preset tsan
cmake --build --preset tsan --parallel "$(nproc)"
ctest --preset tsan --parallel "$test_jobs"

# The application's libraries and libkwvc under AddressSanitizer and
# UndefinedBehaviorSanitizer: every unit, model and window test, each group in
# one process (the preset says what it leaves out and why).
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan --parallel "$test_jobs"
