#!/usr/bin/env python3
"""Fails when a folder includes a folder above it, or when a class's header
and source pair reaches itself again through the pairs it includes. Every
target shares the repository root as include path, so the compiler cannot
tell; this can.

    python3 scripts/check_layers.py [ROOT]
"""

import os
import re
import sys

# Each folder and the folders below it that it may include.
BELOW = {
    "platform": set(),
    "engine": {"platform"},
    "clients": {"engine", "platform"},
    "bridge": {"clients", "engine", "platform"},
    "windows": {"clients", "engine", "platform"},
    "app": {"bridge", "windows", "clients", "engine", "platform"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^/"]+)/[^"]*)\.h"')


def sources(root):
    for folder in BELOW:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield folder, os.path.join(directory, name)


def cycles(includes):
    """The groups of pairs that reach each other (Tarjan's strongly connected
    components), each of more than one pair."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(pair):
        index[pair] = low[pair] = len(index)
        stack.append(pair)
        on_stack.add(pair)
        for other in sorted(includes[pair]):
            if other not in includes:
                continue
            if other not in index:
                visit(other)
                low[pair] = min(low[pair], low[other])
            elif other in on_stack:
                low[pair] = min(low[pair], index[other])
        if low[pair] == index[pair]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == pair:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for pair in sorted(includes):
        if pair not in index:
            visit(pair)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    wrong = []
    # Each pair (a path without its .h or .cpp) and the pairs whose headers it includes.
    includes = {}
    for folder, path in sources(root):
        relative = os.path.relpath(path, root)
        pair = os.path.splitext(relative)[0]
        included = includes.setdefault(pair, set())
        with open(path, encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target, target_folder = match.groups()
                if target != pair:
                    included.add(target)
                if target_folder in BELOW and target_folder not in BELOW[folder] | {folder}:
                    wrong.append("%s:%d: %s/ may not include %s/" % (relative, number, folder, target_folder))
    for group in cycles(includes):
        wrong.append("these include each other: " + ", ".join(group))
    for line in wrong:
        print(line, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
