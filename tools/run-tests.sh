#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"
ctest --preset default --parallel "$(nproc)"

# libkwvc alone under ThreadSanitizer, in a build tree of its own that holds
# only the library and all of its tests (the preset says which cases it
# leaves out and why).
cmake --preset tsan
cmake --build --preset tsan --parallel "$(nproc)"
ctest --preset tsan --parallel "$(nproc)"

# The application's libraries and libkwvc under AddressSanitizer and
# UndefinedBehaviorSanitizer: every unit, model and window test, each group in
# one process (the preset says what it leaves out and why).
cmake --preset asan
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan --parallel "$(nproc)"
