#!/usr/bin/env python3
"""What starting the headless driver costs, before any scanning: processor
time, shared libraries loaded and the dynamic loader's relocations, for each
command over an empty home (the cleanup commands end at once there; the
usage, with no command, loads everything a command might need).

    bench/headless/start_bench.py [--headless PATH] [--runs 20]

BEFORE=/path/to/older/vuruvizid-headless measures that build too, side by
side. Goals: a cleanup command starts within GOAL_CPU_SECONDS of processor
time and loads at most GOAL_LIBRARIES shared libraries. Not part of CTest.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

GOAL_CPU_SECONDS = 0.05
GOAL_LIBRARIES = 30
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_HEADLESS = os.path.join(HERE, "..", "..", "build", "default", "tools", "headless", "vuruvizid-headless")
COMMANDS = [["junk"], ["large-old"], ["duplicates"], []]


def processor_seconds(headless, command, home, runs):
    """Median user + system time of `runs` runs."""
    times = []
    environment = dict(os.environ, HOME=home)
    for _ in range(runs):
        process = subprocess.Popen([headless] + command, env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(process.pid, 0)
        times.append(usage.ru_utime + usage.ru_stime)
    return statistics.median(times)


def loader_figures(headless, command, home):
    """Shared libraries loaded and relocations done, as the loader reports them."""
    environment = dict(os.environ, HOME=home, LD_DEBUG="statistics,libs")
    result = subprocess.run([headless] + command, env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, errors="replace")
    libraries = set(re.findall(r"calling init: (\S+)", result.stderr))
    # The loader reports its relocations at start-up, then a final count at exit.
    counts = re.findall(r"number of relocations: (\d+)", result.stderr)
    relocations = int(counts[0]) if counts else 0
    # The program itself is no shared library.
    libraries.discard(headless)
    return len(libraries), relocations


def measure(label, headless, home, runs):
    rows = []
    for command in COMMANDS:
        cpu = processor_seconds(headless, command, home, runs)
        libraries, relocations = loader_figures(headless, command, home)
        name = " ".join(command) or "(usage)"
        print("%-7s %-11s cpu %.3f s  libraries %3d  relocations %6d" % (label, name, cpu, libraries, relocations))
        rows.append((command, cpu, libraries))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--headless", default=DEFAULT_HEADLESS)
    parser.add_argument("--runs", type=int, default=20)
    arguments = parser.parse_args()
    headless = os.path.abspath(arguments.headless)
    if not os.access(headless, os.X_OK):
        sys.exit("no vuruvizid-headless at %s" % headless)
    with tempfile.TemporaryDirectory(prefix="vuruvizid-start-") as home:
        before = os.environ.get("BEFORE")
        if before:
            measure("before", os.path.abspath(before), home, arguments.runs)
        rows = measure("now", headless, home, arguments.runs)
    all_met = True
    for command, cpu, libraries in rows:
        if not command:
            continue
        met = cpu <= GOAL_CPU_SECONDS and libraries <= GOAL_LIBRARIES
        all_met = all_met and met
        print("%-11s start at most %.2f s and %d libraries: %s"
              % (command[0], GOAL_CPU_SECONDS, GOAL_LIBRARIES, "met" if met else "NOT MET"))
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
