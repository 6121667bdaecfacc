"""Runs the application and the bare Qt Quick window in turns on the current
X display and prints start-up times, idle CPU and resident memory, with the
ratios application / bare. Called by run-startup-bench.sh under xvfb-run."""
import argparse
import os
import signal
import statistics
import subprocess
import tempfile
import time

from app_state import cpu_seconds, write_state

# A window that drew nothing for this long has settled.
QUIET = 2.0


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def fresh_home(root):
    """A home whose terms are accepted and whose services lie on this machine,
    so the application starts to its main window and sends nothing out."""
    home = tempfile.mkdtemp(dir=root)
    configuration = write_state(home)
    return home, configuration


def run_once(program, home, configuration, idle_seconds):
    probe = os.path.join(home, "probe.txt")
    if os.path.exists(probe):
        os.remove(probe)
    environment = dict(os.environ,
                       HOME=home,
                       XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       VURUVIZID_CONFIG=configuration,
                       VURUVIZID_STARTUP_PROBE=probe,
                       QT_QPA_PLATFORM="xcb",
                       LIBGL_ALWAYS_SOFTWARE="1",
                       DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(home, "no-session-bus"))
    started = time.monotonic_ns()
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Wait for the first frame, then for the window to settle: no new frame
    # for QUIET seconds (content loaded, animations over).
    mapped, frames = None, []
    deadline = time.monotonic() + 60
    last_change = time.monotonic()
    while time.monotonic() < deadline and process.poll() is None:
        time.sleep(0.005)
        if os.path.exists(probe):
            with open(probe) as lines:
                entries = [line.split() for line in lines if line.strip()]
            mapped = next((int(value) for name, value in entries if name == "map"), mapped)
            seen = [int(value) for name, value in entries if name == "frame"]
            if len(seen) != len(frames):
                frames, last_change = seen, time.monotonic()
        if frames and time.monotonic() - last_change > QUIET:
            break
    if not frames or mapped is None:
        process.kill()
        raise SystemExit(f"{program} drew no frame")
    before = cpu_seconds(process.pid)
    time.sleep(idle_seconds)
    used = cpu_seconds(process.pid) - before
    memory = resident_mib(process.pid)
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    return {
        "map": (mapped - started) / 1e6,
        "frame": (min(frames) - started) / 1e6,
        "settled": (max(frames) - started) / 1e6,
        "cpu": 100 * used / idle_seconds,
        "rss": memory,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--before", help="an older build of the application, run side by side")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=30)
    arguments = parser.parse_args()

    programs = {"application": arguments.app, "bare window": arguments.bare}
    if arguments.before:
        programs = {"before": arguments.before, **programs}
    results = {name: [] for name in programs}
    with tempfile.TemporaryDirectory(prefix="vuruvizid-startup-") as root:
        # One home per program for all its runs: the first run starts cold (no
        # caches, no downloaded definitions), the later ones as a user's
        # everyday start does. The medians are of warm starts once runs >= 3.
        homes = {name: fresh_home(root) for name in programs}
        for run in range(arguments.runs):
            # Alternate who goes first, so neither always meets a warmer cache.
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                result = run_once(programs[name], *homes[name], arguments.idle)
                results[name].append(result)
                print(f"run {run + 1} {name:12s} map {result['map']:6.0f} ms  first frame {result['frame']:6.0f} ms  "
                      f"settled {result['settled']:6.0f} ms  idle CPU {result['cpu']:5.2f} %  RSS {result['rss']:6.1f} MiB",
                      flush=True)

    print()
    print(f"medians of {arguments.runs} runs ({arguments.idle:.0f} s idle each)")
    # (label, key, unit, goal as text, whether the figures meet it)
    rows = [("start -> window map", "map", "ms", None, None),
            ("start -> first frame", "frame", "ms", "<= 1.2x", lambda app, bare: app <= 1.2 * bare),
            ("start -> settled", "settled", "ms", "<= 2x", lambda app, bare: app <= 2 * bare),
            ("idle CPU", "cpu", "%", "< 1 %", lambda app, bare: app < 1),
            ("resident memory", "rss", "MiB", "<= 1.5x", lambda app, bare: app <= 1.5 * bare)]
    for who in (name for name in programs if name != "bare window"):
        print(f"{'':22s}{who:>12s}{'bare window':>13s}{'ratio':>8s}{'goal':>10s}  verdict")
        for label, key, unit, goal, met in rows:
            app = statistics.median(r[key] for r in results[who])
            bare = statistics.median(r[key] for r in results["bare window"])
            ratio = f"{app / bare:7.2f}x" if bare > 0 else f"{'-':>8s}"
            verdict = ("met" if met(app, bare) else "missed") if met else ""
            print(f"{label:22s}{app:9.1f} {unit:3s}{bare:9.1f} {unit:3s}{ratio}{goal or '':>10s}  {verdict}")

if __name__ == "__main__":
    main()
