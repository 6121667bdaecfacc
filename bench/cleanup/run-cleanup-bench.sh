#!/usr/bin/env bash
# Times the cleanup scanners against the usual command-line tools on one
# generated home folder, warm cache, and prints each ratio (ours / theirs: below
# 1 means we are faster). Not part of CTest.
#
#   bench/cleanup/run-cleanup-bench.sh [BUILD_DIR] [TREE_MIB]
#
# Needs hyperfine, fdupes, jdupes and rmlint (tools/setup.sh installs them) and a
# built vuruvizid-headless. The tree is generated in a temporary folder and
# removed at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/cleanup}
size_mib=${2:-2048}
headless=$(cd "$build" && pwd)/tools/headless/vuruvizid-headless
[ -x "$headless" ] || { echo "no vuruvizid-headless in $build" >&2; exit 1; }
for tool in hyperfine fdupes jdupes rmlint python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vuruvizid-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=$work/home
python3 "$here/make_tree.py" "$tree" "$size_mib"
# Age a tenth of the files so the large-and-old scan has findings.
find "$tree" -type f -name '*0.pdf' -exec touch -a -m -d '2 years ago' {} +
sync

ours() { HOME="$tree" "$headless" "$@"; }

echo "== same groups?"
ours duplicates > "$work/ours.json" 2>/dev/null
python3 - "$work/ours.json" > "$work/ours.groups" <<'PY'
import json, sys, urllib.parse
result = json.load(open(sys.argv[1]))
print(len(result["duplicateGroups"]), sum(g["count"] for g in result["duplicateGroups"]))
PY
count_fdupes_style() { awk 'BEGIN{g=0;m=0;n=0} /^$/{if(n>1){g++;m+=n} n=0; next} {n++} END{if(n>1){g++;m+=n} print g, m}'; }
fdupes -r "$tree" 2>/dev/null | count_fdupes_style > "$work/fdupes.groups"
jdupes -r -q "$tree" | count_fdupes_style > "$work/jdupes.groups"
(cd "$work" && rmlint -T df -o fdupes:"$work/rmlint.out" "$tree" >/dev/null 2>&1 || true)
count_fdupes_style < "$work/rmlint.out" > "$work/rmlint.groups"
for who in ours fdupes jdupes rmlint; do printf '%-8s groups, files: %s\n' "$who" "$(cat "$work/$who.groups")"; done

echo "== duplicate scan (warm cache)"
hyperfine --warmup 1 --runs 5 --export-json "$work/dupes.json" \
  -n ours "HOME='$tree' '$headless' duplicates > /dev/null" \
  -n fdupes "fdupes -r '$tree' > /dev/null" \
  -n jdupes "jdupes -r -q '$tree' > /dev/null" \
  -n rmlint "cd '$work' && rmlint -T df -o fdupes:/dev/null '$tree' > /dev/null 2>&1"

echo "== large-and-old walk vs find"
hyperfine --warmup 1 --runs 10 --export-json "$work/walk.json" \
  -n ours "HOME='$tree' '$headless' large-old > /dev/null" \
  -n find "find '$tree' -name '.*' -prune -o -type f \\( -size +499999999c -o -atime +364 \\) -print > /dev/null"

echo "== junk scan vs du -s"
junk="$tree/.cache/epiphany $tree/.cache/google-chrome $tree/.cache/mozilla/firefox $tree/.local/share/Trash"
hyperfine --warmup 1 --runs 10 --export-json "$work/junk.json" \
  -n ours "HOME='$tree' '$headless' junk > /dev/null" \
  -n du "du -s $junk > /dev/null"

echo "== ratios (ours / theirs; below 1.00 means ours is faster)"
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
for name in ["dupes", "walk", "junk"]:
    results = {r["command"]: r["mean"] for r in json.load(open(os.path.join(work, name + ".json")))["results"]}
    mine = results.pop("ours")
    for other, mean in results.items():
        print("%-6s ours %.3f s  %-7s %.3f s  ratio %.2f" % (name, mine, other, mean, mine / mean))
PY
