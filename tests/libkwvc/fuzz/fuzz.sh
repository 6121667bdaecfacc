#!/bin/sh
# fuzz.sh build <build dir>            build the fuzz targets with clang
# fuzz.sh run <build dir> <target> <s>  run one target for at most <s> seconds
set -eu
here=$(cd "$(dirname "$0")" && pwd)
case "$1" in
build)
    cmake -S "$here" -B "$2" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$2" -j 2
    ;;
run)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$here/corpus/$3"/* "$work/" 2>/dev/null || true
    "$2/fuzz_$3" -max_total_time="$4" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work"
    ;;
*)
    echo "usage: $0 build <dir> | run <dir> <target> <seconds>" >&2
    exit 2
    ;;
esac
