#!/usr/bin/env python3
"""Lists the include cycles among libkwvc's sources.

    tools/include-cycles.py [--headers] [libkwvc/src]

A node is a type's pair of files (foo.h and foo.cpp together, as `foo`); an
edge goes from it to every file of libkwvc/src that either file names in an
`#include "..."` line. With --headers only headers count (what a compiler
sees: a header reaching itself through other headers).
Prints every strongly connected component of more than one node (the "call
circles"), its size, and the two-node loops inside it; exits 0.
"""
import pathlib
import re
import sys


def graph(src, headers_only):
    nodes = {}
    for path in sorted(src.rglob('*')):
        if path.suffix not in (('.h',) if headers_only else ('.h', '.cpp', '.c')):
            continue
        node = str(path.relative_to(src).with_suffix(''))
        edges = nodes.setdefault(node, set())
        for name in re.findall(r'^\s*#\s*include\s+"([^"]+)"', path.read_text(), re.M):
            for base in (src, path.parent):
                target = base / name
                if target.exists() and (target.suffix == '.h' or not headers_only):
                    other = str(target.resolve().relative_to(src.resolve()).with_suffix(''))
                    if other != node:
                        edges.add(other)
                    break
    return nodes


def components(nodes):
    """Tarjan's strongly connected components."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(nodes.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            found.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return [c for c in found if len(c) > 1]


def main():
    args = [a for a in sys.argv[1:] if a != '--headers']
    src = pathlib.Path(args[0] if args else 'libkwvc/src')
    nodes = graph(src, '--headers' in sys.argv[1:])
    circles = components(nodes)
    pairs = sorted({tuple(sorted((a, b))) for a in nodes for b in nodes[a] if a in nodes.get(b, ())})
    print(f'{len(nodes)} files, {len(circles)} include circle(s), {len(pairs)} two-file loop(s)')
    for circle in circles:
        print(f'circle of {len(circle)}: ' + ' '.join(circle))
    for a, b in pairs:
        print(f'two-file loop: {a} <-> {b}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
