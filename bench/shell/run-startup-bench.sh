#!/usr/bin/env bash
# Start-up of the application against a bare Qt Quick window, side by side on
# one virtual display: start → window mapped, start → first frame, idle CPU
# over 30 s and resident memory, each the median of several runs, with the
# ratios application / bare. Not part of CTest.
#
#   bench/shell/run-startup-bench.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]
#
# BEFORE=/path/to/older/vuruvizid runs that build too, side by side.
#
# Both programs run on xcb with Mesa's software OpenGL, as the render tests do.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
runs=${2:-5}
idle=${3:-30}
app=$build/app/app/main/vuruvizid
bare=$build/bench/shell/bare_quick_window
for program in "$app" "$bare"; do
  [ -x "$program" ] || { echo "not built: $program (cmake --build $build --target vuruvizid bare_quick_window)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "missing xvfb-run" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1600x1000x24" \
  python3 "$here/startup_bench.py" --app "$app" --bare "$bare" --runs "$runs" --idle "$idle" \
  ${BEFORE:+--before "$BEFORE"}
