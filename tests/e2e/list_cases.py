#!/usr/bin/env python3
"""Prints the id (module.Class.test) of every end-to-end test case, one per
line, so that each becomes a ctest entry of its own."""

import os
import sys
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.dont_write_bytecode = True


def cases(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from cases(test)
        else:
            yield test.id()


suite = unittest.defaultTestLoader.discover(here, pattern="test_*.py", top_level_dir=here)
for case in sorted(cases(suite)):
    print(case)
