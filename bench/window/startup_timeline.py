"""One start of the application on the current X display, as a timeline: the
window's map and every frame (from the start-up probe) among the lines the
application logs, all in milliseconds since the start, with the gaps in
which nothing was drawn. It shows what a start waits for between its first
frame and the moment it settles, which the start-up benchmark only measures.
Not part of CTest.

    xvfb-run -a -s "-screen 0 1600x1000x24" \\
        python3 bench/window/startup_timeline.py BUILD_DIR/app/app/main/vuruvizid HOME [SECONDS]

HOME is the home folder the application sees (a generated one, say); its
settings and caches go to a fresh temporary folder, as in the benchmarks."""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

from window_cpu_bench import environment_for

# A pause in drawing at least this long is marked on the timeline.
GAP_MS = 100


def run(program, home, seconds):
    """(milliseconds, text) of every log line and probe event of one start."""
    with tempfile.TemporaryDirectory(prefix="vuruvizid-timeline-") as state:
        probe = os.path.join(state, "probe.txt")
        environment = environment_for(home, state)
        environment.update(VURUVIZID_STARTUP_PROBE=probe, VURUVIZID_STARTUP_PROBE_SECONDS=str(int(seconds) + 1))
        started_ns = time.monotonic_ns()
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   text=True, errors="replace")
        events = []

        def read_log():
            for line in process.stderr:
                events.append(((time.monotonic_ns() - started_ns) / 1e6, "log   " + line.rstrip()))

        reader = threading.Thread(target=read_log, daemon=True)
        reader.start()
        time.sleep(seconds)
        process.send_signal(signal.SIGTERM)
        process.wait(10)
        reader.join(5)
        if os.path.exists(probe):
            with open(probe) as lines:
                for line in lines:
                    fields = line.split()
                    if len(fields) >= 2 and fields[1].isdigit():
                        events.append(((int(fields[1]) - started_ns) / 1e6, f"{fields[0]:5s} "))
        return sorted(events)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    program, home = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 6
    last_frame = None
    for at, text in run(program, home, seconds):
        if text.startswith("frame"):
            if last_frame is not None and at - last_frame >= GAP_MS:
                print(f"{'':9s}--- nothing drawn for {at - last_frame:.0f} ms ---")
            last_frame = at
        print(f"{at:8.1f}  {text}")


if __name__ == "__main__":
    main()
