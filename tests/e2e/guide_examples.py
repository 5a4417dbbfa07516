#!/usr/bin/env python3
"""The examples of the page authors' guide (docs/page-api.md).

Each fenced code block of the guide follows a line

    <!-- example {"id": ..., "kind": ..., ...} -->

naming the example and the outcome the guide states for it, which the tests
check (test_guide_examples.py; the typecheck test for "typescript"):

    kind "config"      a config.ini: the program asks for the path "loads" of
                       its start page, and no trace line holds "traceLacks"
    kind "page"        a whole page, served at "at" as the start page: the page
                       shows each text of "shows", in that order; "signIn": the
                       user signs in with a click once the login page has loaded
    kind "script"      a classic script: the value of its last statement, shown,
                       is "shows"
    kind "typescript"  type-checks against docs/cef.d.ts

"origins" lists the example's addresses that stand for the marketplace
simulator. Run as a program, it writes the "typescript" examples into a folder:

    guide_examples.py typescript DIR
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GUIDE = os.path.join(HERE, "..", "..", "docs", "page-api.md")
MARK = re.compile(r"^<!-- example (\{.*\}) -->$")
FENCE = re.compile(r"^```(\w*)$")


class GuideError(Exception):
    pass


def examples(path=GUIDE):
    """Every example of the guide: its settings with its "code" added. A fenced
    block without its example line is an error, so none goes untested."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found, i = [], 0
    while i < len(lines):
        if FENCE.match(lines[i]):
            mark = MARK.match(lines[i - 1]) if i > 0 else None
            if not mark:
                raise GuideError("line %d: a code block without an example line before it" % (i + 1))
            example = json.loads(mark.group(1))
            end = lines.index("```", i + 1)
            example["code"] = "\n".join(lines[i + 1:end]) + "\n"
            found.append(example)
            i = end
        i += 1
    ids = [e["id"] for e in found]
    if len(set(ids)) != len(ids):
        raise GuideError("two examples share an id: %s" % ids)
    return found


def main():
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for example in examples():
        if example["kind"] == kind:
            with open(os.path.join(folder, "guide_%s.ts" % example["id"]), "w", encoding="utf-8") as f:
                f.write(example["code"])


if __name__ == "__main__":
    main()
