#!/usr/bin/env python3
"""Generates the cleanup benchmark's home folder.

Regular, non-hidden files above 200,000 bytes only (no packages, no hard links):
duplicate sets, near-duplicates that differ only in the middle, unique files that
share one size, and unique files of assorted sizes; plus junk folders of many
small files for the junk scan. Usage: make_tree.py HOME [TOTAL_MIB]
"""
import os
import random
import sys

home = sys.argv[1]
total_mib = int(sys.argv[2]) if len(sys.argv) > 2 else 2048
rng = random.Random(20261213)
budget = total_mib * 1024 * 1024
written = 0


def write(path, data):
    global written
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    written += len(data)


def folder(i):
    top = ["Documents", "Pictures", "Videos", "Music", "Downloads", "Projects", "Desktop", "Archive"][i % 8]
    return os.path.join(home, top, "set%03d" % (i % 37), "sub%02d" % (i % 11))


counter = 0


def name(ext):
    global counter
    counter += 1
    return "file%06d.%s" % (counter, ext)


exts = ["jpg", "mp4", "pdf", "mp3", "bin", "txt", "png", "mkv"]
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
    data = bytearray(os.urandom(size))
    write(os.path.join(folder(i), name("dat")), bytes(data))
    middle = rng.randint(65_536, size - 65_537)
    data[middle] ^= 0xFF
    write(os.path.join(folder(i + 3), name("dat")), bytes(data))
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
# Junk: many small files in the junk folders.
for junk in [".cache/google-chrome/Default/Cache", ".cache/mozilla/firefox/profile/cache2",
             ".local/share/Trash/files", ".cache/epiphany"]:
    for n in range(4000):
        write(os.path.join(home, junk, "d%02d" % (n % 50), "entry%05d" % n), os.urandom(rng.randint(100, 8000)))
print("generated %d MiB in %d files" % (written // (1024 * 1024), counter + 16000))
