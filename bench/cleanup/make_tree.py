#!/usr/bin/env python3
"""Generates a home folder for the cleanup benchmark.

Regular, non-hidden files above 200,000 bytes only (no packages, no hard links).

  mixed      duplicate sets, near-duplicates that differ only in the middle, unique
             files that share one size, and unique files of assorted sizes; plus
             junk folders of many small files for the junk scan.
  same-size  files of 210-900 KB where nearly every file shares its size with
             others: duplicate sets, same-size near-copies that differ in the
             middle, and same-size unrelated files. Hardest on a duplicate finder
             that hashes every size candidate whole.
  wide       many small files in many folders (junk and documents) around a few
             large and old ones: a tree where walking, not reading, is the work.
  one-folder 100,000 small files, a tenth of them old, in 2,500 folders that all
             sit under one top-level folder: a walk that shares out only whole
             top-level folders gets no help from a second thread.

Usage: make_tree.py HOME [TOTAL_MIB] [--shape mixed|same-size|wide]
"""
import argparse
import os
import random
import time

parser = argparse.ArgumentParser()
parser.add_argument("home")
parser.add_argument("total_mib", nargs="?", type=int, default=2048)
parser.add_argument("--shape", choices=["mixed", "same-size", "wide", "one-folder"], default="mixed")
arguments = parser.parse_args()

home = arguments.home
rng = random.Random(20261213)
budget = arguments.total_mib * 1024 * 1024
two_years_ago = time.time() - 2 * 365 * 24 * 3600
written = 0
files = 0


def write(path, data):
    global written, files
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    written += len(data)
    files += 1
    return path


def folder(i):
    top = ["Documents", "Pictures", "Videos", "Music", "Downloads", "Projects", "Desktop", "Archive"][i % 8]
    return os.path.join(home, top, "set%03d" % (i % 37), "sub%02d" % (i % 11))


counter = 0


def name(ext):
    global counter
    counter += 1
    return "file%06d.%s" % (counter, ext)


exts = ["jpg", "mp4", "pdf", "mp3", "bin", "txt", "png", "mkv"]


def near_copy(data):
    """The same bytes with one byte changed somewhere past the first and before the last 64 KiB."""
    changed = bytearray(data)
    middle = rng.randint(65_536, len(data) - 65_537)
    changed[middle] ^= 0xFF
    return bytes(changed)


def junk_folders(per_folder):
    for junk in [".cache/google-chrome/Default/Cache", ".cache/mozilla/firefox/profile/cache2",
                 ".local/share/Trash/files", ".cache/epiphany"]:
        for n in range(per_folder):
            write(os.path.join(home, junk, "d%02d" % (n % 50), "entry%05d" % n), os.urandom(rng.randint(100, 8000)))


def mixed():
    share = budget // 4
    # Duplicate sets of 2 to 4 copies.
    spent = 0
    i = 0
    while spent < share:
        size = rng.randint(200_001, 3_000_000)
        data = os.urandom(size)
        copies = rng.randint(2, 4)
        ext = exts[i % len(exts)]
        for c in range(copies):
            write(os.path.join(folder(i * 5 + c), name(ext)), data)
        spent += size * copies
        i += 1
    # Near-duplicates: equal size, equal first and last 64 KiB, different middle.
    spent = 0
    while spent < share:
        size = rng.randint(600_000, 6_000_000)
        data = os.urandom(size)
        write(os.path.join(folder(i), name("dat")), data)
        write(os.path.join(folder(i + 3), name("dat")), near_copy(data))
        spent += 2 * size
        i += 1
    # Unique files that all share one size (every one is a size candidate).
    spent = 0
    while spent < share:
        write(os.path.join(folder(i), name("raw")), os.urandom(1_048_576))
        spent += 1_048_576
        i += 1
    # Unique files of assorted sizes.
    while written < budget:
        size = rng.randint(200_001, 8_000_000)
        write(os.path.join(folder(i), name(exts[i % len(exts)])), os.urandom(size))
        i += 1
    junk_folders(4000)


def same_size():
    share = budget // 3
    i = 0
    # Duplicate sets of 2 to 4 copies.
    spent = 0
    while spent < share:
        size = rng.randint(210_000, 900_000)
        data = os.urandom(size)
        copies = rng.randint(2, 4)
        for c in range(copies):
            write(os.path.join(folder(i * 5 + c), name(exts[i % len(exts)])), data)
        spent += size * copies
        i += 1
    # Near-copies: two or three files of one size, equal but for one byte in the middle.
    spent = 0
    while spent < share:
        size = rng.randint(210_000, 900_000)
        data = os.urandom(size)
        write(os.path.join(folder(i), name("dat")), data)
        for c in range(rng.randint(1, 2)):
            write(os.path.join(folder(i + 3 + c), name("dat")), near_copy(data))
        spent += 2 * size
        i += 1
    # Unrelated files in runs of 3 to 8 sharing one size.
    while written < budget:
        size = rng.randint(210_000, 900_000)
        for c in range(rng.randint(3, 8)):
            write(os.path.join(folder(i + c), name(exts[(i + c) % len(exts)])), os.urandom(size))
        i += 1


def wide():
    # Few bytes, many entries: 40 folders of 25 sub-folders of 40 small files,
    # a few large and old files among them, and big junk folders.
    for top in range(40):
        for sub in range(25):
            base = os.path.join(home, ["Documents", "Projects", "Pictures", "Music"][top % 4],
                                "area%02d" % top, "part%02d" % sub)
            for n in range(40):
                note = write(os.path.join(base, "note%03d.txt" % n), os.urandom(rng.randint(50, 3000)))
                if n % 10 == 0:
                    os.utime(note, (two_years_ago, two_years_ago))
    for n in range(200):
        write(os.path.join(folder(n), name("bin")), os.urandom(rng.randint(200_001, 1_000_000)))
    junk_folders(25_000)


def one_folder():
    for area in range(50):
        for part in range(50):
            base = os.path.join(home, "Documents", "area%02d" % area, "part%02d" % part)
            for n in range(40):
                note = write(os.path.join(base, "note%03d.txt" % n), os.urandom(rng.randint(50, 3000)))
                if n % 10 == 0:
                    os.utime(note, (two_years_ago, two_years_ago))


{"mixed": mixed, "same-size": same_size, "wide": wide, "one-folder": one_folder}[arguments.shape]()
print("generated %d MiB in %d files (%s)" % (written // (1024 * 1024), files, arguments.shape))
