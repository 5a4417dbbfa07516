#!/usr/bin/env python3
"""How long the program takes to show its page, and how much memory it then
holds, beside the bare engine on the same page.

Interleaves rounds of starting the built program (offscreen, on the
simulator's app page) and the bare engine (bench/bare_engine, on the same
page):
- startup: from the start of the process until its page serves the
  simulator's commands;
- memory: the proportional set size (PSS) of the process and all its child
  processes (the engine's), a second later.

    python3 bench/startup_bench.py [--binary build/Quillon] [--rounds 5]
"""

import time

import bench_common
import harness

SETTLE_SECONDS = 1.0


def measure(start, channel, sim):
    began = time.perf_counter()
    process = start()
    try:
        sim.value("1", channel=channel, timeout=120)
        startup = (time.perf_counter() - began) * 1000
        time.sleep(SETTLE_SECONDS)
        return startup, bench_common.tree_pss_kb(process.process.pid) / 1024
    finally:
        process.stop()


def main():
    options = bench_common.options(__doc__, rounds=5)
    bare_binary = bench_common.bare_engine_binary(options.binary)

    sim = harness.Simulator()
    try:
        def program():
            runner = harness.Program(None, sim.url("/app/"))
            runner.start()
            return runner

        def bare():
            return bench_common.BareEngine(bare_binary, sim.url("/app/?channel=bare"))

        measure(program, "main", sim)
        measure(bare, "bare", sim)
        a, b = bench_common.interleaved(options.rounds, lambda: measure(program, "main", sim),
                                        lambda: measure(bare, "bare", sim))
        bench_common.report("startup", "Start to a page that serves commands", [x[0] for x in a],
                            "bare QWebEngineView", [x[0] for x in b])
        bench_common.report("memory", "PSS of all processes once the page serves commands", [x[1] for x in a],
                            "bare QWebEngineView", [x[1] for x in b], unit="MB")
    finally:
        sim.stop()


if __name__ == "__main__":
    main()
