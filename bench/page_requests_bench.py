#!/usr/bin/env python3
"""How fast SetUrl brings a marketplace page to the page, beside the bare engine
and the shell.

Runs the built program offscreen on the simulator's app page, and beside it
the bare engine (bench/bare_engine) on the same page, and interleaves rounds:
- setUrl1KB: sequential SetUrl round trips (call to OnJsResult, each result
  starting the next call) for a 1 KB body, against a bare
  QNetworkAccessManager GET of the same address plus a bare prompt round trip;
- setUrl1KBClient: the same from a loopback server that answers from memory
  (bench/memory_server), so that the HTTP client's own cost shows, against a
  plain libcurl loop on a kept connection plus a bare prompt round trip;
- setUrl10MB: a 10 MB GBK page, call to OnJsResult with its UTF-8 text in
  Base64, against curl | iconv -f GBK -t UTF-8 | base64 -w0.

    python3 bench/page_requests_bench.py [--binary build/Quillon] [--trips 200] [--rounds 7]
"""

import contextlib
import json
import os
import subprocess
import urllib.request

import bench_common
import harness

# Sequential round trips: each result starts the next call. The page's own
# OnJsResult (which reports to the simulator) is set aside meanwhile.
ROUND_TRIPS = """(function () {
  var url = %(url)s, left = %(trips)d, keep = OnJsResult;
  window.benchResult = null;
  var start = performance.now();
  OnJsResult = function (payload) {
    if (--left > 0) {
      cef.test.SetUrl(url, '', '', %(charset)s);
      return;
    }
    var total = performance.now() - start;
    OnJsResult = keep;
    window.benchResult = JSON.stringify({ total: total, payload: payload.length });
  };
  cef.test.SetUrl(url, '', '', %(charset)s);
})()"""


def page_round_trips(sim, url, trips, charset=""):
    """The mean time of one round trip, in ms."""
    sim.value(ROUND_TRIPS % {"url": json.dumps(url), "trips": trips, "charset": json.dumps(charset)})
    result = harness.wait_for(lambda: sim.value("window.benchResult"), timeout=600, interval=0.01,
                              what="the round trips")
    return json.loads(result)["total"] / trips


@contextlib.contextmanager
def memory_server(program_binary):
    """bench/memory_server beside the program: its 1 KB address."""
    binary = os.path.join(os.path.dirname(os.path.abspath(program_binary)), "bench", "memory_server")
    server = subprocess.Popen([binary], stdout=subprocess.PIPE, text=True)
    try:
        yield "http://127.0.0.1:%d/1KB" % int(server.stdout.readline())
    finally:
        server.terminate()
        server.wait()


def main():
    options = bench_common.options(__doc__, rounds=7, trips=200)
    with bench_common.program_and_bare_engine(options.binary) as (sim, bare):
        small = sim.url("/market/bytes?n=1024")
        large = sim.url("/market/large?mb=10&gbk=1")
        urllib.request.urlopen(large, timeout=120).read()  # the simulator makes it once

        page_round_trips(sim, small, 50)
        bare.command("get 50 " + small)
        bare.command("prompt 50 2")
        program, baseline = bench_common.interleaved(
            options.rounds, lambda: page_round_trips(sim, small, options.trips),
            lambda: bare.command("get %d %s" % (options.trips, small))
            + bare.command("prompt %d 5" % (options.trips // 5)))
        bench_common.report("setUrl1KB", "SetUrl, 1 KB body, call to OnJsResult (mean of %d sequential trips)"
                            % options.trips, program, "bare GET + bare prompt (medians)", baseline)

        with memory_server(options.binary) as from_memory:
            page_round_trips(sim, from_memory, 50)
            bare.command("curl 50 " + from_memory)
            program, baseline = bench_common.interleaved(
                options.rounds, lambda: page_round_trips(sim, from_memory, options.trips),
                lambda: bare.command("curl %d %s" % (options.trips, from_memory))
                + bare.command("prompt %d 5" % (options.trips // 5)))
        bench_common.report("setUrl1KBClient", "SetUrl, 1 KB body from memory on the loopback, call to OnJsResult",
                            program, "libcurl GET on a kept connection + bare prompt (medians)", baseline)

        page_round_trips(sim, large, 1, "gbk")
        program, baseline = bench_common.interleaved(
            options.rounds, lambda: page_round_trips(sim, large, 1, "gbk"),
            lambda: bench_common.timed("curl -s '%s' | iconv -f GBK -t UTF-8 | base64 -w0" % large))
        bench_common.report("setUrl10MB", "10 MB GBK page, call to OnJsResult with its UTF-8 text in Base64",
                            program, "curl | iconv | base64", baseline)


if __name__ == "__main__":
    main()
