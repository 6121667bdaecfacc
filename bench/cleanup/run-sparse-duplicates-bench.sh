#!/usr/bin/env bash
# Times the duplicate scan over two equal sparse files (20 GiB each by default,
# a few MiB of data in each, the rest holes) and checks that they are found as
# one set. Not part of CTest.
#
#   bench/cleanup/run-sparse-duplicates-bench.sh [BUILD_DIR] [FILE_GIB]
#
# Goal: holes every file shares are compared without being read, so the scan
# of the 20 GiB pair takes at most 8 s (reading the holes took about 38 s).
set -euo pipefail

build=${1:-$(cd "$(dirname "$0")" && pwd)/../../build/default}
size_gib=${2:-20}
goal_seconds=8
headless=$(cd "$build" && pwd)/tools/headless/vuruvizid-headless
[ -x "$headless" ] || { echo "no vuruvizid-headless in $build" >&2; exit 1; }

home=$(mktemp -d "${BENCH_DIR:-/var/tmp}/vuruvizid-sparse-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/Downloads"

# Eight data regions of 1 MiB spread over the file, the same in both copies.
truncate -s "${size_gib}G" "$home/Documents/disk.img"
for i in 0 1 2 3 4 5 6 7; do
  head -c 1048576 /dev/urandom |
    dd of="$home/Documents/disk.img" bs=1M seek=$(( i * size_gib * 128 )) conv=notrunc status=none
done
cp --sparse=always "$home/Documents/disk.img" "$home/Downloads/disk.img"
allocated=$(du -k "$home/Documents/disk.img" | cut -f1)
echo "two ${size_gib} GiB files, ${allocated} KiB allocated each, in $home"
sync

start=$(date +%s.%N)
sets=$(HOME="$home" "$headless" duplicates 2>/dev/null | python3 -c '
import json, sys
print(len(json.load(sys.stdin)["duplicateGroups"]))')
end=$(date +%s.%N)
seconds=$(python3 -c "print(f'{$end - $start:.2f}')")

verdict=$(python3 -c "print('met' if $seconds <= $goal_seconds and $sets == 1 else 'missed')")
echo "sets found: $sets (expected 1)"
echo "duplicate scan: ${seconds} s, goal <= ${goal_seconds} s: $verdict"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
