#!/usr/bin/env python3
"""Writes the read plan of the duplicate scan's physical floor (read_floor.cpp).

    plan_floor.py HOME PLAN

The files a duplicate scan must compare: regular, non-hidden files above
200,000 bytes under HOME (hidden folders not entered), one per inode, that
share their size with another. For each, the bytes that must be read at least:
a file with a copy is read whole (every byte of a copy must be compared); a file
without one, its first and last 4 KiB and then 4 KiB blocks from the start
until one tells it apart from every other file of its size. Prints the total.
"""
import os
import sys

BLOCK = 4096
THRESHOLD = 200_000

home, plan_path = os.path.abspath(sys.argv[1]), sys.argv[2]
by_size = {}
seen = set()
for folder, dirs, files in os.walk(home):
    dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
    for name in sorted(files):
        if name.startswith('.'):
            continue
        path = os.path.join(folder, name)
        st = os.lstat(path)
        if not os.path.isfile(path) or os.path.islink(path) or st.st_size <= THRESHOLD:
            continue
        if (st.st_dev, st.st_ino) in seen:
            continue
        seen.add((st.st_dev, st.st_ino))
        by_size.setdefault(st.st_size, []).append(path)


def blocks(size):
    """Block offsets in the order a scan reads them: start, end, then the middle."""
    order = [0]
    if size > BLOCK:
        order.append(max(BLOCK, size - BLOCK))
    offset = BLOCK
    while offset < size - BLOCK:
        order.append(offset)
        offset += BLOCK
    return order


total = 0
lines = []
for size, paths in by_size.items():
    if len(paths) < 2:
        continue
    contents = {}
    for path in paths:
        with open(path, 'rb') as f:
            contents[path] = f.read()
    groups = {}
    for path in paths:
        groups.setdefault(contents[path], []).append(path)
    order = blocks(size)
    for path in paths:
        mine = contents[path]
        if len(groups[mine]) > 1:
            ranges = [(0, size)]
        else:
            others = [contents[p] for p in paths if p != path]
            ranges = []
            for offset in order:
                ranges.append((offset, min(BLOCK, size - offset)))
                piece = mine[offset:offset + BLOCK]
                others = [o for o in others if o[offset:offset + BLOCK] == piece]
                if not others:
                    break
        # Contiguous blocks are read in one go.
        merged = []
        for offset, length in sorted(ranges):
            if merged and merged[-1][0] + merged[-1][1] == offset:
                merged[-1] = (merged[-1][0], merged[-1][1] + length)
            else:
                merged.append((offset, length))
        ranges = merged
        total += sum(length for _, length in ranges)
        lines.append(','.join('%d %d' % r for r in ranges) + '\t' + path)
with open(plan_path, 'w') as plan:
    plan.write('\n'.join(lines) + '\n')
print('%d files, %d bytes to compare' % (len(lines), total))
