#!/usr/bin/env bash
# Fuzzes the readers of the stored files with clang's libFuzzer, under the
# address and undefined-behaviour sanitizers, for as long as one likes. The
# same targets run in every test run through the counted replay driver
# (tests/fuzz); this is the open-ended search.
#
#   tools/fuzz.sh [options] [TARGET...]      (default: every target)
#     --seconds N   how long each target runs (default 300)
#     --jobs J      build jobs (default 3)
#     --no-build    fuzz the build as it is
#     -- ARGS       more arguments for libFuzzer, e.g. -- -max_len=65536
#
# Targets: stored_records settings schedule quarantine_metadata definitions.
# The build is build/fuzz. Each target's corpus grows in build/fuzz/corpus/<target>,
# started from tests/fuzz/corpus/<target>; an input that finds a fault is
# written to build/fuzz/findings/<target>/ (add it to the seed corpus once
# mended). The exit status is 0 when no target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
jobs=3
build=1
targets=()
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --) shift; extra=("$@"); break ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(stored_records settings schedule quarantine_metadata definitions)

tree=build/fuzz
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ "$build" = 1 ]; then
    cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
        -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DVURUVIZID_FUZZ_ENGINE=libfuzzer -DVURUVIZID_BUILD_BENCH=OFF -DVURUVIZID_QML_CACHEGEN=OFF \
        -DVURUVIZID_TEST_DRAWING=OFF >/dev/null
    cmake --build "$tree" --parallel "$jobs" --target "${targets[@]/%/_fuzz}"
fi

found=0
for target in "${targets[@]}"; do
    corpus=$tree/corpus/$target
    findings=$tree/findings/$target
    mkdir -p "$corpus" "$findings"
    echo "fuzz.sh: $target for ${seconds}s"
    if ! (cd "$findings" && QT_QPA_PLATFORM=offscreen "$OLDPWD/$tree/tests/fuzz/${target}_fuzz" \
            -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
            "$OLDPWD/$corpus" "$OLDPWD/tests/fuzz/corpus/$target"); then
        echo "fuzz.sh: $target found a fault; the input is in $findings" >&2
        found=1
    fi
done
exit $found
