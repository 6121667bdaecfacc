#!/usr/bin/env bash
# Runs a preset's tests on a few processors kept busy by loops pinned beside
# them, several times over, and prints every case that failed at least once.
# A shared CI machine is slow at times; no test may turn red for that alone.
#
#   tools/stress-tests.sh [options] [PRESET...]        (default preset: default)
#     --cpus LIST       processors the tests and the loops share (default 0,1)
#     --loops N         busy loops per processor (default 2)
#     --repeat R        runs of each preset (default 3)
#     --jobs J          tests at a time (default 4, as tools/run-tests.sh on
#                       two processors)
#     --no-build        test the build trees as they are
#     --ctest-args ARGS more arguments for ctest, e.g. "-R account_"
#
# Each run's output is kept in build/stress/<preset>-<run>.log. The exit
# status is 0 when no case failed.
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=0,1
loops_per_cpu=2
repeat=3
jobs=4
build=1
ctest_args=()
presets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --cpus) cpus=$2; shift 2 ;;
    --loops) loops_per_cpu=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --ctest-args) read -r -a ctest_args <<<"$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) presets+=("$1"); shift ;;
    esac
done
[ ${#presets[@]} -gt 0 ] || presets=(default)

# The number of processors in a list such as "0,1" or "0-3,6".
processor_count() {
    local count=0 part
    IFS=, read -r -a parts <<<"$1"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then
            count=$((count + ${part#*-} - ${part%-*} + 1))
        else
            count=$((count + 1))
        fi
    done
    echo "$count"
}

if [ "$build" = 1 ]; then
    for preset in "${presets[@]}"; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" --parallel "$(nproc)"
    done
fi

loop_pids=()
stop_loops() {
    local pid
    for pid in "${loop_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${loop_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    loop_pids=()
}
trap stop_loops EXIT
trap 'exit 130' INT TERM

loops=$(($(processor_count "$cpus") * loops_per_cpu))
for _ in $(seq "$loops"); do
    taskset -c "$cpus" sh -c 'while :; do :; done' &
    loop_pids+=("$!")
done

mkdir -p build/stress
# One summary per set of presets, so that runs of other presets on other
# processors may go on beside this one.
summary=build/stress/failures-$(IFS=-; echo "${presets[*]}").txt
: >"$summary"
echo "stress: presets ${presets[*]}, processors $cpus, $loops busy loops, $repeat runs each, $jobs tests at a time"
for preset in "${presets[@]}"; do
    for run in $(seq "$repeat"); do
        log=build/stress/$preset-$run.log
        started=$(date +%s)
        status=0
        taskset -c "$cpus" ctest --preset "$preset" --parallel "$jobs" "${ctest_args[@]}" >"$log" 2>&1 || status=$?
        # A failed case names itself in GoogleTest's report; a group that
        # crashed or ran out of time may not get that far, so CTest's own list
        # of failed tests counts too.
        {
            sed -n 's/^\[  FAILED  \] \([^ ,]*\).* ms)$/\1/p' "$log"
            sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/\1/p'
        } | sort -u | sed "s/^/$preset /" >"$summary.run"
        # A run that failed without naming a case (the tests could not be
        # listed or started) is a failure too, never "no case failed".
        if [ "$status" != 0 ] && [ ! -s "$summary.run" ]; then
            echo "$preset the whole run: ctest status $status, no case named (see $log)" >"$summary.run"
        fi
        cat "$summary.run" >>"$summary"
        rm -f "$summary.run"
        echo "stress: $preset run $run: ctest status $status in $(($(date +%s) - started)) s ($(grep -m1 'tests passed' "$log" || echo 'no summary'))"
    done
done

if [ -s "$summary" ]; then
    echo "stress: cases that failed at least once:"
    sort "$summary" | uniq -c | while read -r count preset name; do
        echo "  $preset: $name (failed in $count of $repeat runs)"
    done
    exit 1
fi
echo "stress: no case failed"
