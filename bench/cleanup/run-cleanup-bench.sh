#!/usr/bin/env bash
# Times the cleanup scanners against the usual command-line tools, warm cache,
# and prints each ratio (ours / theirs: below 1 means we are faster). Not part of
# CTest.
#
#   bench/cleanup/run-cleanup-bench.sh [BUILD_DIR] [TREE_MIB]
#
# Three generated home folders (make_tree.py):
#   mixed      duplicate scan against fdupes, jdupes and rmlint (TREE_MIB, 2 GiB by default)
#   same-size  the same, on 3.3 GB of 210-900 KB files that nearly all share their size
#   wide       the large-and-old walk against find and the junk scan against du -s, on
#              about 140,000 small files, so that start-up does not dominate
# Goals: the duplicate scan at most 0.5 x the fastest peer on both duplicate trees,
# with the same groups; the walk and the junk scan at most 1.0 x.
#
# Needs hyperfine, fdupes, jdupes and rmlint (tools/setup.sh installs them) and a
# built vuruvizid-headless. The trees are generated in a temporary folder and
# removed at the end; BENCH_KEEP_TREES=folder keeps (and reuses) them there.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/default}
size_mib=${2:-2048}
headless=$(cd "$build" && pwd)/tools/headless/vuruvizid-headless
[ -x "$headless" ] || { echo "no vuruvizid-headless in $build" >&2; exit 1; }
for tool in hyperfine fdupes jdupes rmlint python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vuruvizid-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
trees=${BENCH_KEEP_TREES:-$work}

make_tree() {  # name shape MiB
  local tree=$trees/$1
  if [ ! -d "$tree" ]; then
    python3 "$here/make_tree.py" "$tree" "$3" --shape "$2"
    # Age a tenth of the files so the large-and-old scan has findings.
    find "$tree" -type f -name '*0.pdf' -exec touch -a -m -d '2 years ago' {} +
    sync
  fi
  echo "$tree"
}

count_fdupes_style() { awk 'BEGIN{g=0;m=0;n=0} /^$/{if(n>1){g++;m+=n} n=0; next} {n++} END{if(n>1){g++;m+=n} print g, m}'; }

same_groups() {  # tree
  local tree=$1
  echo "== $tree: same groups? (groups, files)"
  HOME="$tree" "$headless" duplicates 2>/dev/null | python3 -c '
import json, sys
groups = json.load(sys.stdin)["duplicateGroups"]
print(len(groups), sum(g["count"] for g in groups))' > "$work/ours.groups"
  fdupes -r "$tree" 2>/dev/null | count_fdupes_style > "$work/fdupes.groups"
  jdupes -r -q "$tree" | count_fdupes_style > "$work/jdupes.groups"
  (cd "$work" && rmlint -T df -o fdupes:"$work/rmlint.out" "$tree" >/dev/null 2>&1 || true)
  count_fdupes_style < "$work/rmlint.out" > "$work/rmlint.groups"
  for who in ours fdupes jdupes rmlint; do printf '  %-8s %s\n' "$who" "$(cat "$work/$who.groups")"; done
}

duplicate_scan() {  # name tree
  local tree=$2
  same_groups "$tree"
  echo "== $1: duplicate scan (warm cache)"
  hyperfine -N --warmup 1 --runs 10 --export-json "$work/$1.json" \
    -n ours "env HOME=$tree $headless duplicates" \
    -n fdupes "fdupes -r $tree" \
    -n jdupes "jdupes -r -q $tree" \
    -n rmlint "rmlint -T df -o fdupes:/dev/null $tree"
}

walk_and_junk() {  # tree
  local tree=$1
  echo "== large-and-old walk vs find"
  hyperfine --warmup 2 --runs 15 --export-json "$work/walk.json" \
    -n ours "HOME='$tree' '$headless' large-old > /dev/null" \
    -n find "find '$tree' -name '.*' -prune -o -type f \\( -size +499999999c -o -atime +364 \\) -print > /dev/null"
  echo "== junk scan vs du -s"
  local junk="$tree/.cache/epiphany $tree/.cache/google-chrome $tree/.cache/mozilla/firefox $tree/.local/share/Trash"
  hyperfine --warmup 2 --runs 15 --export-json "$work/junk.json" \
    -n ours "HOME='$tree' '$headless' junk > /dev/null" \
    -n du "du -s $junk > /dev/null"
}

duplicate_scan dupes-mixed "$(make_tree mixed mixed "$size_mib")"
duplicate_scan dupes-same-size "$(make_tree same-size same-size 3300)"
walk_and_junk "$(make_tree wide wide 0)"
# Start-up alone: the scans over an empty home.
mkdir -p "$work/empty"
hyperfine -N --warmup 2 --runs 15 --export-json "$work/startup.json" -n ours "env HOME=$work/empty $headless junk"

echo "== ratios (ours / theirs; below 1.00 means ours is faster)"
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
goals = {"dupes-mixed": 0.5, "dupes-same-size": 0.5, "walk": 1.0, "junk": 1.0}
for name, goal in goals.items():
    runs = json.load(open(os.path.join(work, name + ".json")))["results"]
    results = {r["command"]: (r["mean"], r["user"] + r["system"]) for r in runs}
    mine, my_cpu = results.pop("ours")
    for other, (mean, cpu) in results.items():
        print("%-16s ours %.3f s (cpu %.2f s)  %-7s %.3f s (cpu %.2f s)  ratio %.2f"
              % (name, mine, my_cpu, other, mean, cpu, mine / mean))
    fastest = min(results.items(), key=lambda item: item[1][0])
    ratio = mine / fastest[1][0]
    print("%-16s against the fastest (%s): %.2f, goal at most %.1f: %s"
          % (name, fastest[0], ratio, goal, "met" if ratio <= goal else "NOT MET"))
startup = json.load(open(os.path.join(work, "startup.json")))["results"][0]["mean"]
print("start-up of vuruvizid-headless over an empty home: %.3f s" % startup)
PY
