#!/usr/bin/env python3
"""How fast the page's synchronous calls into the program are.

Runs the built program offscreen on the simulator's app page and times, in the
page, batches of cef.test.WindowShow() calls and of calls carrying a 1 MB
string. Prints calls per second and the median time per call.

    python3 bench/channel_bench.py [--binary build/Quillon] [--batches 40]
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

# Each batch is timed as a whole: performance.now() is too coarse for one call.
MEASURE = """(function () {
  var arg = %(arg)s;
  var perCall = [];
  for (var b = 0; b < %(batches)d; ++b) {
    var start = performance.now();
    for (var i = 0; i < %(size)d; ++i) %(call)s;
    perCall.push((performance.now() - start) / %(size)d);
  }
  perCall.sort(function (x, y) { return x - y; });
  var total = perCall.reduce(function (s, t) { return s + t; }, 0);
  return JSON.stringify({ median: perCall[perCall.length >> 1], mean: total / perCall.length,
                          min: perCall[0], max: perCall[perCall.length - 1] });
})()"""

CASES = [
    ("WindowShow()", "null", "cef.test.WindowShow()", 200),
    # A wrong type (number) after the string: the call crosses the channel whole and does nothing.
    ("OpenUrl(1 MB string, ...)", "'x'.repeat(1 << 20)", "cef.test.OpenUrl(arg, '', 0)", 5),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=harness.BINARY)
    parser.add_argument("--batches", type=int, default=40)
    options = parser.parse_args()
    harness.BINARY = options.binary

    with harness.program_on_app_page() as (sim, _):
        print("%-28s %12s %14s %12s %12s" % ("call", "calls/s", "median ms", "min ms", "max ms"))
        for label, arg, call, size in CASES:
            sim.value("(function () { var arg = %s; for (var i = 0; i < %d; ++i) %s; })()" % (arg, size, call))
            result = sim.value(MEASURE % {"arg": arg, "call": call, "size": size, "batches": options.batches},
                               timeout=600)
            stats = json.loads(result)
            print("%-28s %12.0f %14.4f %12.4f %12.4f" % (label, 1000 / stats["mean"], stats["median"],
                                                         stats["min"], stats["max"]))

if __name__ == "__main__":
    main()
