#!/usr/bin/env python3
"""Fails when a folder includes a folder above it. Every target shares the
repository root as include path, so the compiler cannot tell; this can.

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
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/')

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
wrong = []
for folder, allowed in BELOW.items():
    for directory, _, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match and match.group(1) in BELOW and match.group(1) not in allowed | {folder}:
                        wrong.append("%s:%d: %s/ may not include %s/" % (
                            os.path.relpath(path, root), number, folder, match.group(1)))
for line in wrong:
    print(line, file=sys.stderr)
sys.exit(1 if wrong else 0)
