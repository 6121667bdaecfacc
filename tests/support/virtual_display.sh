#!/bin/sh
# One virtual X server for every drawing test of a CTest run (the fixture in
# cmake/VuruvizidTesting.cmake): `start STATE` starts it on a free display and
# writes that display's number to STATE/display; `stop STATE` ends it.
# Starting one per test case would cost a server start for each of them.
set -eu
command=$1
state=$2

stop() {
    if [ -f "$state/pid" ]; then
        kill "$(cat "$state/pid")" 2>/dev/null || true
    fi
    rm -f "$state/pid" "$state/display"
}

case "$command" in
start)
    mkdir -p "$state"
    stop
    # Xvfb picks the display (-displayfd) so that build trees test side by
    # side; it runs in a session of its own with no tie to CTest's output, so
    # the setup test ends while the server stays.
    rm -f "$state/display.fd"
    setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -ac \
        3>"$state/display.fd" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    # However long a loaded machine takes to start it: a server that hangs
    # is ended by CTest's time limit for this step, a failure.
    until [ -s "$state/display.fd" ]; do
        if ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$state/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
    done
    tr -d '\n' <"$state/display.fd" >"$state/display"
    echo "virtual display :$(cat "$state/display")"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
