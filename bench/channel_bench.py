#!/usr/bin/env python3
"""How fast the page's synchronous calls into the program are, beside the bare
engine's prompt.

Runs the built program offscreen on the simulator's app page, and beside it
the bare engine (bench/bare_engine) on the same page, and interleaves rounds
of batches timed in the page:
- windowShow: cef.test.WindowShow() against a bare prompt answered with a
  short text;
- bigArgument: a call carrying a 1 MB string that returns nothing against a
  bare prompt with a 1 MB argument answered with the empty text.

    python3 bench/channel_bench.py [--binary build/Quillon] [--rounds 7]
"""

import bench_common

# The median per call of batches: performance.now() is too coarse for one call.
MEASURE = """(function () {
  var arg = %(arg)s;
  var perCall = [];
  for (var b = 0; b < %(batches)d; ++b) {
    var start = performance.now();
    for (var i = 0; i < %(size)d; ++i) %(call)s;
    perCall.push((performance.now() - start) / %(size)d);
  }
  perCall.sort(function (x, y) { return x - y; });
  return perCall[perCall.length >> 1];
})()"""

# A wrong type (number) after the string: the call crosses the channel whole and does nothing.
CASES = [
    ("windowShow", "WindowShow()", "null", "cef.test.WindowShow()", 200, 5, "prompt"),
    ("bigArgument", "OpenUrl(1 MB string, '', 0), which returns nothing", "'x'.repeat(1 << 20)",
     "cef.test.OpenUrl(arg, '', 0)", 5, 4, "big"),
]


def main():
    options = bench_common.options(__doc__, rounds=7)
    with bench_common.program_and_bare_engine(options.binary) as (sim, bare):
        for name, label, arg, call, size, batches, bare_command in CASES:
            def program():
                return float(sim.value(MEASURE % {"arg": arg, "call": call, "size": size, "batches": batches},
                                       timeout=600))

            def baseline():
                return bare.command("%s %d %d" % (bare_command, size, batches))

            program()
            baseline()
            a, b = bench_common.interleaved(options.rounds, program, baseline)
            bench_common.report(name, "%s, per call (median of %d batches of %d)" % (label, batches, size),
                                a, "bare prompt", b)


if __name__ == "__main__":
    main()
