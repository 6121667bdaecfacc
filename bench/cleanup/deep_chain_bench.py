#!/usr/bin/env python3
"""Peak memory of the large-and-old walk over one chain of nested folders,
against the same number of folders side by side.

    bench/cleanup/deep_chain_bench.py [--headless PATH] [--levels 10000 20000 60000]

Each home holds Documents/ with either one chain of N folders, each inside the
last, or N folders next to each other; a small file sits at the bottom of the
chain and in every side-by-side folder. The walk's memory should grow with the
number of folders, not with the depth: the goal is a chain's peak resident
memory at most GOAL_RATIO times that of the same number of folders side by
side. Not part of CTest. Folders are made and removed relative to open
descriptors, since a deep chain's paths are longer than PATH_MAX.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

GOAL_RATIO = 1.5
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_HEADLESS = os.path.join(HERE, "..", "..", "build", "default", "tools", "headless", "vuruvizid-headless")


def make_chain(documents, levels):
    fd = os.open(documents, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(levels):
        os.mkdir("d", dir_fd=fd)
        inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    with open(os.open("f.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "w") as file:
        file.write("x")
    os.close(fd)


def make_side_by_side(documents, count):
    for index in range(count):
        folder = os.path.join(documents, "d%d" % index)
        os.mkdir(folder)
        with open(os.path.join(folder, "f.txt"), "w") as file:
            file.write("x")


def make_home(root, name, levels, shape):
    home = os.path.join(root, name)
    documents = os.path.join(home, "Documents")
    os.makedirs(documents)
    (make_chain if shape == "chain" else make_side_by_side)(documents, levels)
    return home


def peak_of_walk(headless, home):
    """The walk's peak resident memory in MiB and processor time in seconds,
    or None and the last line it wrote on failure."""
    report = os.path.join(os.path.dirname(home), "time.out")
    environment = dict(os.environ, HOME=home)
    result = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M %U %S", headless, "large-old"],
                            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        tail = result.stderr.strip().splitlines()[-1:] or ["(nothing on standard error)"]
        return None, tail[0]
    kib, user, system = open(report).read().split()[-3:]
    return int(kib) / 1024.0, float(user) + float(system)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--headless", default=os.environ.get("HEADLESS", DEFAULT_HEADLESS))
    parser.add_argument("--levels", type=int, nargs="+", default=[10000, 20000, 60000])
    arguments = parser.parse_args()
    headless = os.path.abspath(arguments.headless)
    if not os.access(headless, os.X_OK):
        sys.exit("no vuruvizid-headless at %s" % headless)

    work = tempfile.mkdtemp(prefix="vuruvizid-deep-chain-")
    all_met = True
    try:
        print("%-8s %-14s %10s %8s" % ("levels", "shape", "peak MiB", "cpu s"))
        for levels in arguments.levels:
            peaks = {}
            for shape in ("side-by-side", "chain"):
                home = make_home(work, "%s-%d" % (shape, levels), levels, shape)
                peak, extra = peak_of_walk(headless, home)
                # rm follows no link and copes with paths longer than PATH_MAX.
                subprocess.run(["rm", "-rf", home], check=True)
                if peak is None:
                    print("%-8d %-14s %10s   failed: %s" % (levels, shape, "-", extra))
                else:
                    print("%-8d %-14s %10.1f %8.2f" % (levels, shape, peak, extra))
                peaks[shape] = peak
            chain, wide = peaks["chain"], peaks["side-by-side"]
            met = chain is not None and wide is not None and chain <= GOAL_RATIO * wide
            all_met = all_met and met
            ratio = "-" if chain is None or wide is None else "%.2f" % (chain / wide)
            print("%-8d chain / side by side %s, goal at most %.1f: %s"
                  % (levels, ratio, GOAL_RATIO, "met" if met else "NOT MET"))
    finally:
        subprocess.run(["rm", "-rf", work])
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
