"""The main window's own processor cost, measured on the current X display
(run-window-cpu-bench.sh starts one): the application's process time during a
smart scan of a generated home against the headless driver's scan of the same
home, its idle time on each page of the sidebar and after the scan, and with
the popover open in it. Each application given with --app (a build before a
change and one after, say) runs in turn with the headless driver, round after
round, the order alternating so that none always meets the warmer cache.

The window is driven as a person would: clicks and keys through xdotool at
the places the fixed 1202 x 762 layout puts the controls."""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell"))
from app_state import cpu_seconds, write_state  # noqa: E402

# A window that drew nothing for this long has settled.
QUIET = 2.0
# The most a page may take to settle before it is measured anyway.
SETTLE_LIMIT = 8.0

# Where the controls sit in the window (points from its top left corner).
# The sidebar's buttons: a column of four 90 x 100 buttons, 20 apart, centred
# in the 106 x 556 panel at (21, 75).
SIDEBAR = {"home": (74, 173), "cleanup": (74, 293), "performance": (74, 413), "security": (74, 533)}
# The dashboard home's call to action, under the circle and the intro text.
SCAN_BUTTON = (663, 596)
# The Quick View button at the right of the account header (no tray here).
QUICK_VIEW = (1060, 40)

SCAN_STARTED = "Starting dashboard scan"
SCAN_ENDED = ("Dashboard scan completed", "Dashboard scan failed", "Dashboard scan was cancelled")

GOAL_SCAN_PROCESSORS = 0.25
GOAL_IDLE_PERCENT = 1.0
# The popover open in the application, the main window behind it included.
GOAL_POPOVER_PERCENT = 1.0


def load_average():
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def environment_for(home, state):
    configuration = write_state(state)
    return dict(os.environ,
                HOME=home,
                XDG_CONFIG_HOME=os.path.join(state, ".config"),
                XDG_DATA_HOME=os.path.join(state, ".local", "share"),
                XDG_CACHE_HOME=os.path.join(state, ".cache"),
                VURUVIZID_CONFIG=configuration,
                QT_QPA_PLATFORM="xcb",
                LIBGL_ALWAYS_SOFTWARE="1",
                DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(state, "no-session-bus"))


def headless_scan(program, home, state):
    """Process seconds and wall seconds of one headless smart scan."""
    environment = environment_for(home, state)
    started = time.monotonic()
    process = subprocess.Popen([program, "scan"], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"the headless scan failed ({os.waitstatus_to_exitcode(status)})")
    return {"cpu": usage.ru_utime + usage.ru_stime, "wall": time.monotonic() - started}


class Window:
    """The application's process with its main window on this display."""

    def __init__(self, program, home, state):
        self.probe = os.path.join(state, "probe.txt")
        self.log = os.path.join(state, "stderr.txt")
        environment = environment_for(home, state)
        environment.update(VURUVIZID_STARTUP_PROBE=self.probe, VURUVIZID_STARTUP_PROBE_SECONDS="3600")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=log)
        self.window = None

    def frames(self):
        if not os.path.exists(self.probe):
            return []
        with open(self.probe) as lines:
            return [int(line.split()[1]) for line in lines if line.startswith("frame ")]

    def frames_between(self, start_ns, end_ns):
        return sum(1 for frame in self.frames() if start_ns <= frame < end_ns)

    def cpu(self):
        return cpu_seconds(self.process.pid)

    def settle(self, limit=SETTLE_LIMIT):
        """Waits until no frame came for QUIET seconds, or `limit` passed."""
        deadline = time.monotonic() + limit
        count, last_change = len(self.frames()), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now_count = len(self.frames())
            if now_count != count:
                count, last_change = now_count, time.monotonic()
            elif count and time.monotonic() - last_change > QUIET:
                return

    def wait_for_window(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.process.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                    "--name", "^Vuruvizid$"],
                                   capture_output=True, text=True).stdout.split()
            if found and self.frames():
                self.window = found[0]
                subprocess.run(["xdotool", "windowmove", self.window, "0", "0"], check=True)
                return
            time.sleep(0.2)
        raise SystemExit("the application showed no window")

    def click(self, point):
        x, y = point
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"], check=True)
        # Move away, so no hover effect is measured.
        subprocess.run(["xdotool", "mousemove", "1590", "990"], check=True)

    def visible_windows(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                              capture_output=True, text=True).stdout.split()

    def open_popover(self):
        """Clicks Quick View and waits for the popover's window beside the
        main one: a click that missed would measure the main window alone."""
        self.click(QUICK_VIEW)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            others = [window for window in self.visible_windows() if window != self.window]
            if others:
                return others[0]
            time.sleep(0.1)
        raise SystemExit("the click on Quick View opened no popover")

    def picture(self, path):
        """The whole display as a PNG at `path`, to look at what was measured."""
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", os.environ["DISPLAY"],
                        "-frames:v", "1", path], check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], check=True)

    def log_contains(self, texts):
        with open(self.log, errors="replace") as log:
            content = log.read()
        return any(text in content for text in texts)

    def measure_idle(self, seconds):
        """Share of one processor and frames per second over `seconds`."""
        start_ns, before = time.monotonic_ns(), self.cpu()
        time.sleep(seconds)
        used, end_ns = self.cpu() - before, time.monotonic_ns()
        return {"cpu": 100 * used / seconds, "fps": self.frames_between(start_ns, end_ns) / seconds}

    def measure_scan(self, timeout=900):
        """Process seconds, wall seconds and frames from the click on the
        call to action to the scan's last log line."""
        start_ns, before = time.monotonic_ns(), self.cpu()
        self.click(SCAN_BUTTON)
        deadline = time.monotonic() + timeout
        while not self.log_contains(SCAN_ENDED):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise SystemExit("the window's scan did not end; its log: " + self.log)
            time.sleep(0.05)
        used, end_ns = self.cpu() - before, time.monotonic_ns()
        if not self.log_contains([SCAN_STARTED]):
            raise SystemExit("the click on the call to action started no scan")
        wall = (end_ns - start_ns) / 1e9
        return {"cpu": used, "wall": wall, "fps": self.frames_between(start_ns, end_ns) / wall}

    def close(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def window_session(program, home, state, idle_seconds, pictures=None, popover_only=False):
    window = Window(program, home, state)
    try:
        window.wait_for_window()
        window.settle(limit=20)
        results = {}
        for page in ([] if popover_only else ["cleanup", "performance", "security"]) + ["home"]:
            window.click(SIDEBAR[page])
            window.settle()
            results["idle " + page] = window.measure_idle(idle_seconds)
        window.open_popover()
        window.settle()
        results["popover open"] = window.measure_idle(idle_seconds)
        if pictures:
            window.picture(pictures)
        window.key("Escape")
        if popover_only:
            return results
        window.settle()
        results["scan"] = window.measure_scan()
        window.settle()
        results["idle results"] = window.measure_idle(idle_seconds)
        return results
    finally:
        window.close()


def popover_alone(program, seconds):
    """The popover's own benchmark: its share of a processor open, alone."""
    if not program or not os.access(program, os.X_OK):
        return None
    output = subprocess.run([program, str(seconds)], capture_output=True, text=True,
                            env=dict(os.environ, QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1")).stdout
    for line in output.splitlines():
        if line.startswith("popover open"):
            return float(line.split(":")[1].split("%")[0])
    return None


def round_summary(result):
    idle = "  ".join(f"{key.split()[-1]} {value['cpu']:.2f} % {value['fps']:.1f} f/s"
                     for key, value in result.items() if key != "scan")
    if "scan" not in result:
        return "idle " + idle
    scan = result["scan"]
    return f"scan {scan['cpu']:.2f} processor-s in {scan['wall']:.1f} s at {scan['fps']:.0f} f/s; idle {idle}"


def verdict(met):
    return "met" if met else "missed"


def report(apps, runs, headless_runs, alone, rounds, idle_seconds):
    median = statistics.median
    labels = list(apps)
    print()
    print(f"medians of {rounds} rounds; load average now {load_average()}")
    if headless_runs:
        print(f"headless smart scan: {median(r['cpu'] for r in headless_runs):.2f} processor-seconds"
              f" in {median(r['wall'] for r in headless_runs):.1f} s")
    width = 26
    print(f"{'':34s}" + "".join(f"{label:>{width}s}" for label in labels) + "   goal")

    def row(name, cells, goal=""):
        print(f"{name:34s}" + "".join(f"{cell:>{width}s}" for cell in cells) + goal)

    if headless_runs:
        report_scan(labels, runs, headless_runs, row)
    idle_rows(labels, runs, alone, row)
    print(f"(idle figures: share of one processor over {idle_seconds:g} s on the page, after it settled)")


def report_scan(labels, runs, headless_runs, row):
    median = statistics.median
    headless_cpu = median(r["cpu"] for r in headless_runs)
    scan_cells, extra_cells = [], []
    for label in labels:
        scans = [r["scan"] for r in runs[label]]
        cpu, wall = median(s["cpu"] for s in scans), median(s["wall"] for s in scans)
        extra = (cpu - headless_cpu) / wall
        scan_cells.append(f"{cpu:.1f} s in {wall:.1f} s")
        extra_cells.append(f"{extra:.2f} ({verdict(extra <= GOAL_SCAN_PROCESSORS)})")
    row("window scan: process s, wall s", scan_cells)
    row("  frames per second", [f"{median(r['scan']['fps'] for r in runs[label]):.1f}" for label in labels])
    row("  processors over headless", extra_cells, f"   <= {GOAL_SCAN_PROCESSORS}")


def idle_rows(labels, runs, alone, row):
    median = statistics.median
    measured = runs[labels[0]][0]
    for key in ["idle home", "idle cleanup", "idle performance", "idle security", "idle results", "popover open"]:
        if key not in measured:
            continue
        cells = []
        for label in labels:
            cpu = median(r[key]["cpu"] for r in runs[label])
            fps = median(r[key]["fps"] for r in runs[label])
            goal_percent = GOAL_POPOVER_PERCENT if key == "popover open" else GOAL_IDLE_PERCENT
            cells.append(f"{cpu:.2f} % {fps:4.1f} f/s ({verdict(cpu < goal_percent)})")
        goal = f"   < {GOAL_IDLE_PERCENT:g} %" if key != "popover open" else (
            f"   < {GOAL_POPOVER_PERCENT:g} %; alone: " + (f"{alone:.2f} %" if alone is not None else "not measured"))
        row(key + ": CPU, frames/s", cells, goal)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", action="append", required=True, help="LABEL=PATH of an application")
    parser.add_argument("--headless", required=True)
    parser.add_argument("--popover-bench")
    parser.add_argument("--home", required=True, help="the generated home every scan reads")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--pictures", help="a folder for a picture of the display with each popover open")
    parser.add_argument("--popover-only", action="store_true",
                        help="measure the home page and the popover open on it, no scan")
    arguments = parser.parse_args()
    apps = dict(entry.split("=", 1) for entry in arguments.app)
    for tool in ["xdotool"]:
        if not shutil.which(tool):
            raise SystemExit(f"missing {tool} (tools/setup.sh installs it)")

    print(f"load average at start {load_average()}, {os.cpu_count()} processors", flush=True)
    runs = {label: [] for label in apps}
    headless_runs = []
    with tempfile.TemporaryDirectory(prefix="vuruvizid-window-bench-") as root:
        for round_number in range(arguments.rounds):
            contenders = ([] if arguments.popover_only else ["headless"]) + list(apps)
            if round_number % 2:
                contenders.reverse()
            for contender in contenders:
                state = tempfile.mkdtemp(dir=root)
                if contender == "headless":
                    result = headless_scan(arguments.headless, arguments.home, state)
                    headless_runs.append(result)
                    print(f"round {round_number + 1} headless scan: {result['cpu']:.2f} processor-s"
                          f" in {result['wall']:.1f} s (load {load_average()})", flush=True)
                    continue
                picture = None
                if arguments.pictures:
                    picture = os.path.join(arguments.pictures, f"popover-{contender}-{round_number + 1}.png")
                result = window_session(apps[contender], arguments.home, state, arguments.idle, picture,
                                        arguments.popover_only)
                runs[contender].append(result)
                print(f"round {round_number + 1} {contender}: {round_summary(result)} (load {load_average()})",
                      flush=True)
    alone = popover_alone(arguments.popover_bench, int(arguments.idle))
    report(apps, runs, headless_runs, alone, arguments.rounds, arguments.idle)


if __name__ == "__main__":
    sys.exit(main())
