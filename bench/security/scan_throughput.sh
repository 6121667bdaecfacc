#!/usr/bin/env bash
# Scan throughput of the engine over a generated tree, against sha256sum over
# the same files: the floor of reading and hashing every byte once. All run
# single-threaded over a warm page cache; the ratio is engine time / floor.
# coreutils' sha256sum does not use the CPU's SHA instructions while the
# engine (through OpenSSL) does, so OpenSSL's own digest command is shown as
# a second, stricter floor.
#   bench/security/scan_throughput.sh <build folder> [megabytes]
set -euo pipefail
build=${1:?build folder}
megabytes=${2:-512}
tool="$build/bench/security/kwsdk_scan_tree"
[ -x "$tool" ] || cmake --build "$build" --target kwsdk_scan_tree

tree=$(mktemp -d /tmp/kwsdk-bench-XXXXXX)
trap 'rm -rf "$tree"' EXIT
# A tree like a downloads folder: many small files, some medium, a few large.
python3 - "$tree" "$megabytes" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
random.seed(7)
written, index = 0, 0
sizes = [4 << 10] * 6 + [64 << 10] * 3 + [1 << 20, 16 << 20]
while written < total:
    size = random.choice(sizes)
    folder = os.path.join(root, "d%02d" % (index % 37))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%05d.bin" % index), "wb") as out:
        out.write(os.urandom(size))
    written += size
    index += 1
PY
files=$(find "$tree" -type f | wc -l)
echo "tree: $files files, $megabytes MiB"
"$tool" "$tree"

results=$(mktemp)
hyperfine --warmup 2 --runs 5 --export-json "$results" \
  -n engine "$tool $tree" \
  -n sha256sum "find $tree -type f -print0 | xargs -0 sha256sum > /dev/null" \
  -n openssl-sha256 "find $tree -type f -print0 | xargs -0 openssl dgst -sha256 > /dev/null"
python3 - "$results" "$megabytes" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
megabytes = int(sys.argv[2])
for name, seconds in runs.items():
    print("%-10s %7.3f s  %8.1f MiB/s" % (name, seconds, megabytes / seconds))
print("ratio engine/sha256sum: %.2f" % (runs["engine"] / runs["sha256sum"]))
print("ratio engine/openssl-sha256: %.2f" % (runs["engine"] / runs["openssl-sha256"]))
PY
rm -f "$results"
