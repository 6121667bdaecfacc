#!/usr/bin/env bash
# Times the duplicate scan and the home walk against their floors, warm cache,
# and prints beside each goal whether it was met. Not part of CTest.
#
#   bench/cleanup/run-scan-floor-bench.sh [BUILD_DIR]
#
# The machine is shared, so processor time (user + system, from hyperfine's
# rusage) is the figure the duplicate goals are judged by; the walk's goal is
# wall time, as its peer's is. Goals:
#   duplicates, one core   the scan pinned to one core (taskset) at most 0.6 x
#                          jdupes pinned to the same core, with the same groups
#   duplicates, all cores  processor time at most 1.3 x the read floor: as many
#                          threads as cores pread exactly the bytes that must be
#                          compared (plan_floor.py, read_floor.cpp), nothing else
#   walk                   the large-and-old scan of a home whose files all sit
#                          under one folder at most 0.7 x find
# BEFORE=/path/to/older/vuruvizid-headless runs every figure for that binary
# too, side by side. BENCH_KEEP_TREES=folder keeps (and reuses) the trees there;
# CORE=n picks the core for the pinned runs (the last one by default).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/default}
headless=$(cd "$build" && pwd)/tools/headless/vuruvizid-headless
[ -x "$headless" ] || { echo "no vuruvizid-headless in $build" >&2; exit 1; }
for tool in hyperfine jdupes taskset python3 c++; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
cores=$(nproc)
core=${CORE:-$((cores - 1))}
runs=${BENCH_RUNS:-5}

work=$(mktemp -d /tmp/vuruvizid-floor-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
trees=${BENCH_KEEP_TREES:-$work}
mkdir -p "$trees"

binaries=("after=$headless")
[ -n "${BEFORE:-}" ] && binaries=("before=$BEFORE" "${binaries[@]}")

make_tree() {  # name shape MiB
  local tree=$trees/$1
  if [ ! -d "$tree" ]; then
    python3 "$here/make_tree.py" "$tree" "$3" --shape "$2" >&2
    find "$tree" -type f -name '*0.pdf' -exec touch -a -m -d '2 years ago' {} + 2>/dev/null || true
    sync
  fi
  echo "$tree"
}

c++ -O2 -std=c++20 -pthread "$here/read_floor.cpp" -o "$work/read_floor"

# The mean of the number after `word` on each line of the read floor's output.
mean_of() {  # word file
  awk -v word="$1" '{for(i=1;i<=NF;i++) if($i==word) s+=$(i+1)} END{printf "%.3f", s/NR}' "$2"
}

count_groups() { awk 'BEGIN{g=0;m=0;n=0} /^$/{if(n>1){g++;m+=n} n=0; next} {n++} END{if(n>1){g++;m+=n} print g, m}'; }

# hyperfine's JSON → "mean_s cpu_s" of the named command.
figures() {  # json name
  python3 -c '
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    if r["command"] == sys.argv[2]:
        print("%.3f %.3f" % (r["mean"], r["user"] + r["system"]))' "$1" "$2"
}

verdict() {  # ratio goal
  python3 -c "import sys; print('met' if float(sys.argv[1]) <= float(sys.argv[2]) else 'missed')" "$1" "$2"
}

echo "== load before: $(uptime)"
echo "== method: processor time = user + system (hyperfine rusage, mean of $runs runs, warm cache); wall = mean"

duplicates() {  # name tree
  local name=$1 tree=$2
  [ -f "$trees/$name.plan" ] || python3 "$here/plan_floor.py" "$tree" "$trees/$name.plan" > "$trees/$name.plan.total"
  echo "== $name: $(cat "$trees/$name.plan.total")"
  jdupes -r -q "$tree" | count_groups > "$work/jdupes.groups"
  for floor_run in $(seq "$runs"); do "$work/read_floor" "$trees/$name.plan" "$cores"; done > "$work/floor.out"
  local floor_cpu floor_wall
  floor_cpu=$(mean_of cpu "$work/floor.out")
  floor_wall=$(mean_of wall "$work/floor.out")
  echo "  read floor, $cores threads: wall $floor_wall s, cpu $floor_cpu s ($(head -1 "$work/floor.out" | cut -d, -f1-2))"
  # What skipping the copy into a buffer would cost: the same bytes loaded
  # from mappings of the files.
  for floor_run in $(seq "$runs"); do "$work/read_floor" --map "$trees/$name.plan" "$cores"; done > "$work/mapped.out"
  for floor_run in $(seq "$runs"); do taskset -c "$core" "$work/read_floor" "$trees/$name.plan" 1; done > "$work/floor-one.out"
  for floor_run in $(seq "$runs"); do taskset -c "$core" "$work/read_floor" --map "$trees/$name.plan" 1; done > "$work/mapped-one.out"
  echo "  mapped instead of read: cpu $(mean_of cpu "$work/mapped.out") s on $cores threads;" \
       "on core $core alone $(mean_of cpu "$work/mapped-one.out") s, read $(mean_of cpu "$work/floor-one.out") s"
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/jdupes.json" \
    -n jdupes-pinned "taskset -c $core jdupes -r -q $tree" >/dev/null
  read -r jdupes_wall jdupes_cpu < <(figures "$work/jdupes.json" jdupes-pinned)
  echo "  jdupes pinned to core $core: wall $jdupes_wall s, cpu $jdupes_cpu s; groups, files: $(cat "$work/jdupes.groups")"
  for entry in "${binaries[@]}"; do
    local who=${entry%%=*} binary=${entry#*=}
    # The tool's own start (libraries, settings) is in each figure below; a scan
    # in the running application does not pay it.
    mkdir -p "$work/empty-home"
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/start.json" \
      -n start "taskset -c $core env HOME=$work/empty-home $binary duplicates" >/dev/null
    echo "  $who: the tool's start alone, on core $core (an empty home): cpu $(figures "$work/start.json" start | cut -d' ' -f2) s"
    HOME="$tree" "$binary" duplicates 2>/dev/null | python3 -c '
import json, sys
groups = json.load(sys.stdin)["duplicateGroups"]
print(len(groups), sum(g["count"] for g in groups))' > "$work/ours.groups"
    local same=no
    cmp -s "$work/ours.groups" "$work/jdupes.groups" && same=yes
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/ours.json" \
      -n pinned "taskset -c $core env HOME=$tree $binary duplicates" \
      -n all "env HOME=$tree $binary duplicates" >/dev/null
    read -r pinned_wall pinned_cpu < <(figures "$work/ours.json" pinned)
    read -r all_wall all_cpu < <(figures "$work/ours.json" all)
    local one_core floor
    one_core=$(python3 -c "print('%.2f' % ($pinned_cpu / $jdupes_cpu))")
    floor=$(python3 -c "print('%.2f' % ($all_cpu / $floor_cpu))")
    echo "  $who: groups, files: $(cat "$work/ours.groups") (same as jdupes: $same)"
    echo "  $who: one core   wall $pinned_wall s, cpu $pinned_cpu s = $one_core x jdupes's cpu" \
         "(wall $(python3 -c "print('%.2f' % ($pinned_wall / $jdupes_wall))") x), goal <= 0.6: $(verdict "$one_core" 0.6)"
    echo "  $who: all cores  wall $all_wall s, cpu $all_cpu s = $floor x the floor's cpu" \
         "(wall $(python3 -c "print('%.2f' % ($all_wall / $floor_wall))") x), goal <= 1.3: $(verdict "$floor" 1.3)"
  done
}

walk() {  # tree
  local tree=$1
  echo "== one-folder walk: $(find "$tree" -type f | wc -l) files in $(find "$tree" -type d | wc -l) folders"
  local commands=()
  for entry in "${binaries[@]}"; do
    commands+=(-n "${entry%%=*}" "HOME='$tree' '${entry#*=}' large-old > /dev/null")
  done
  hyperfine --warmup 2 --runs $((runs * 3)) --export-json "$work/walk.json" "${commands[@]}" \
    -n find "find '$tree' -name '.*' -prune -o -type f \\( -size +499999999c -o -atime +364 \\) -print > /dev/null" >/dev/null
  read -r find_wall find_cpu < <(figures "$work/walk.json" find)
  echo "  find: wall $find_wall s, cpu $find_cpu s"
  for entry in "${binaries[@]}"; do
    local who=${entry%%=*} wall cpu ratio
    read -r wall cpu < <(figures "$work/walk.json" "$who")
    ratio=$(python3 -c "print('%.2f' % ($wall / $find_wall))")
    echo "  $who: wall $wall s, cpu $cpu s = $ratio x find's wall, goal <= 0.7: $(verdict "$ratio" 0.7)"
  done
}

duplicates mixed "$(make_tree mixed mixed 2048)"
duplicates same-size "$(make_tree same-size same-size 3300)"
walk "$(make_tree one-folder one-folder 0)"
echo "== load after: $(uptime)"
