#!/usr/bin/env python3
"""Checks that the application's includes only run down its layers.

    tests/house/include_layers.py [--check] [--self-test] [app]

A component is a folder of app/ (app/screens/<section> counts as one
component per section). An arrow goes from a component to every other
component a file of it names in an `#include "..."` line. The layers, from
the bottom up:

    platform < shared < engine < services < design < popover < shell < screens < app

Arrows may run down or sideways within a layer, never up; and no set of
components may reach itself (a circle). Prints every arrow with its count,
the arrows that run up and the circles; with --check exits 1 when there is
any. --self-test runs the rules over a small made-up tree.
"""
import collections
import pathlib
import re
import sys
import tempfile

LAYERS = [
    ('platform',),
    ('shared',),
    ('engine',),
    ('account', 'cleanup', 'performance', 'security', 'notifications'),
    ('design',),
    ('popover',),
    ('shell',),
    ('screens',),
    ('app',),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def component(relative):
    parts = relative.split('/')
    if parts[0] == 'screens' and len(parts) > 2:
        return 'screens/' + parts[1]
    return parts[0]


def layer(name):
    top = name.split('/')[0]
    for index, members in enumerate(LAYERS):
        if top in members:
            return index
    return None


def arrows(root):
    counted = collections.Counter()
    for path in sorted(root.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        source = component(str(path.relative_to(root)))
        for name in INCLUDE.findall(path.read_text(errors='ignore')):
            if not (root / name).exists():
                continue
            target = component(name)
            if target != source:
                counted[(source, target)] += 1
    return counted


def circles(edges):
    graph = collections.defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    for node in sorted(list(graph)):
        if node not in index:
            visit(node)
    return found


def problems(root):
    counted = arrows(root)
    upward = [(s, t, n) for (s, t), n in sorted(counted.items())
              if layer(s) is not None and layer(t) is not None and layer(t) > layer(s)]
    unknown = sorted({c for pair in counted for c in pair if layer(c) is None})
    return counted, upward, circles(counted), unknown


def report(root):
    counted, upward, found, unknown = problems(root)
    for (source, target), count in sorted(counted.items()):
        print(f'{source} -> {target}: {count}')
    print(f'\n{len(counted)} arrows between {len({c for p in counted for c in p})} components')
    print(f'arrows running up: {len(upward)} ({sum(n for _, _, n in upward)} includes)')
    for source, target, count in upward:
        print(f'  {source} -> {target}: {count}')
    print(f'circles: {len(found)}')
    for members in found:
        print('  ' + ' <-> '.join(members))
    if unknown:
        print('components in no layer: ' + ', '.join(unknown))
    return bool(upward or found or unknown)


def self_test():
    tree = {
        'platform/Files.h': '',
        'shared/Model.h': '#include "platform/Files.h"\n',
        'shell/Frame.h': '#include "shared/Model.h"\n',
        'screens/a/A.h': '#include "shell/Frame.h"\n#include "screens/b/B.h"\n',
        'screens/b/B.h': '#include "shared/Model.h"\n',
    }
    bad = dict(tree)
    bad['shared/Up.cpp'] = '#include "shell/Frame.h"\n'
    bad['screens/b/Back.cpp'] = '#include "screens/a/A.h"\n'
    failures = []
    for files, expect_up, expect_circles in ((tree, 0, 0), (bad, 1, 2)):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            _, upward, found, _ = problems(root)
            if len(upward) != expect_up or len(found) != expect_circles:
                failures.append(f'expected {expect_up} up and {expect_circles} circles, '
                                f'found {upward} and {found}')
    for failure in failures:
        print('self-test: ' + failure)
    return bool(failures)


def main(arguments):
    check = '--check' in arguments
    if '--self-test' in arguments:
        return 1 if self_test() else 0
    paths = [a for a in arguments if not a.startswith('--')]
    root = pathlib.Path(paths[0] if paths else pathlib.Path(__file__).resolve().parents[2] / "app")
    failed = report(root)
    return 1 if (check and failed) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
