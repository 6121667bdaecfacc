#!/usr/bin/env bash
# The popover's idle cost, open and closed, on a virtual display with Mesa's
# software OpenGL as the render tests use. Not part of CTest.
#
#   bench/popover/run-popover-idle-bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
seconds=${2:-30}
program=$build/bench/popover/popover_idle_bench
[ -x "$program" ] || { echo "not built: $program (cmake --build $build --target popover_idle_bench)" >&2; exit 1; }
QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program" "$seconds"
