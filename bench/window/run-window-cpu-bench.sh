#!/usr/bin/env bash
# The main window's processor cost on a virtual display with Mesa's software
# OpenGL, as the render tests draw: its process time during a smart scan
# against the headless driver's scan of the same generated home, its idle
# share of a processor on each page, and the popover open in it beside the
# popover's own benchmark. Not part of CTest.
#
#   bench/window/run-window-cpu-bench.sh [BUILD_DIR] [ROUNDS] [IDLE_SECONDS] [LABEL=APP ...]
#
# Each LABEL=APP (a copy of the application from before a change, say) runs
# in the same rounds as BUILD_DIR's application, labelled "build". The home
# is generated once (make_tree.py, 512 MiB by default, BENCH_TREE_MIB) in a
# temporary folder; BENCH_KEEP_TREES=folder keeps and reuses it.
# BENCH_PICTURES=folder keeps a picture of the display with each popover
# open, to see what its figure measured. BENCH_POPOVER_ONLY=1 measures the
# home page and the popover open on it, with no scan and no generated home.
# Needs xvfb-run, xdotool and ffmpeg (tools/setup.sh installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/default}" && pwd)
rounds=${2:-3}
idle=${3:-10}
shift $(( $# < 3 ? $# : 3 ))
app=$build/app/app/main/vuruvizid
headless=$build/tools/headless/vuruvizid-headless
popover=$build/bench/popover/popover_idle_bench
for program in "$app" "$headless"; do
  [ -x "$program" ] || { echo "not built: $program (cmake --build $build --target vuruvizid vuruvizid-headless popover_idle_bench kwsdk)" >&2; exit 1; }
done
# The scans' security step loads the SDK and its definitions feed from the build.
[ -f "$build/kwsdk/definitions-feed/manifest.json" ] || {
  echo "not built: the SDK and its definitions feed (cmake --build $build --target kwsdk)" >&2; exit 1; }
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vuruvizid-window-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
trees=${BENCH_KEEP_TREES:-$work}
home=$trees/window-home
[ -z "${BENCH_POPOVER_ONLY:-}" ] || home=$work/empty-home
if [ -n "${BENCH_POPOVER_ONLY:-}" ]; then
  mkdir -p "$home"
elif [ ! -d "$home" ]; then
  python3 "$here/../cleanup/make_tree.py" "$home" "${BENCH_TREE_MIB:-512}" --shape mixed
  # Age a tenth of the files so the large-and-old scan has findings.
  find "$home" -type f -name '*0.pdf' -exec touch -a -m -d '2 years ago' {} +
  sync
fi

apps=(--app "build=$app")
[ -z "${BENCH_POPOVER_ONLY:-}" ] || apps+=(--popover-only)
[ -z "${BENCH_PICTURES:-}" ] || { mkdir -p "$BENCH_PICTURES"; apps+=(--pictures "$(cd "$BENCH_PICTURES" && pwd)"); }
for extra in "$@"; do apps+=(--app "$extra"); done
exec xvfb-run -a -s "-screen 0 1600x1000x24" \
  python3 "$here/window_cpu_bench.py" "${apps[@]}" --headless "$headless" --popover-bench "$popover" \
  --home "$home" --rounds "$rounds" --idle "$idle"
