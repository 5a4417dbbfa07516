#!/usr/bin/env python3
"""How fast SetUrl brings a marketplace page to the page, beside curl.

Runs the built program offscreen on the simulator's app page and measures, in
the page, SetUrl round trips (call to "OnJsResult('%s')") for a 1 KB body, and
the time from the call to "OnJsResult('%s')" for a 10 MB GBK page converted
to UTF-8. In the same run curl fetches the same addresses, and for the GBK page
curl | iconv | base64 does the same conversion. Prints the numbers.

    python3 bench/page_requests_bench.py [--binary build/Quillon] [--trips 500] [--runs 5]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

# Sequential round trips: each result starts the next call. The page's own
# OnJsResult (which reports to the simulator) is set aside meanwhile.
ROUND_TRIPS = """(function () {
  var url = %(url)s, left = %(trips)d, keep = OnJsResult, calls = 0;
  window.benchResult = null;
  var start = performance.now();
  OnJsResult = function (payload) {
    if (--left > 0) {
      var t = performance.now();
      cef.test.SetUrl(url, '', '', %(charset)s);
      calls += performance.now() - t;
      return;
    }
    var total = performance.now() - start;
    OnJsResult = keep;
    window.benchResult = JSON.stringify({ total: total, calls: calls, payload: payload.length });
  };
  cef.test.SetUrl(url, '', '', %(charset)s);
})()"""


def page_round_trips(sim, url, trips, charset=""):
    sim.value(ROUND_TRIPS % {"url": json.dumps(url), "trips": trips, "charset": json.dumps(charset)})
    result = harness.wait_for(lambda: sim.value("window.benchResult"), timeout=600, interval=0.01,
                              what="the round trips")
    return json.loads(result)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=harness.BINARY)
    parser.add_argument("--trips", type=int, default=500)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    harness.BINARY = options.binary

    with harness.program_on_app_page() as (sim, _):
        small = sim.url("/market/bytes?n=1024")
        large = sim.url("/market/large?mb=10&gbk=1")
        urllib.request.urlopen(large, timeout=120).read()  # the simulator makes it once

        print("SetUrl, 1 KB body, %d sequential round trips" % options.trips)
        page_round_trips(sim, small, 50)
        trip = page_round_trips(sim, small, options.trips)
        curl = timed("curl -s -o /dev/null " + " ".join([small] * options.trips))
        print("  %-34s %10.0f /s %10.3f ms each (in the call %.3f ms)" % (
            "SetUrl call to OnJsResult", options.trips / trip["total"] * 1000, trip["total"] / options.trips,
            trip["calls"] / (options.trips - 1)))
        print("  %-34s %10.0f /s %10.3f ms each" % (
            "curl, one process, same address", options.trips / curl, curl * 1000 / options.trips))

        print("10 MB GBK page, call to OnJsResult with the UTF-8 text in Base64 (median of %d)" % options.runs)
        page = [page_round_trips(sim, large, 1, "gbk")["total"] / 1000 for _ in range(options.runs)]
        pipeline = [timed("curl -s '%s' | iconv -f GBK -t UTF-8 | base64 -w0" % large) for _ in range(options.runs)]
        fetch = [timed("curl -s -o /dev/null '%s'" % large) for _ in range(options.runs)]
        for label, times in (("SetUrl(..., 'gbk')", page), ("curl | iconv | base64", pipeline),
                             ("curl alone", fetch)):
            print("  %-34s %10.1f ms (min %.1f, max %.1f)" % (
                label, statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000))
        print("  SetUrl / pipeline: %.2f" % (statistics.median(page) / statistics.median(pipeline)))

if __name__ == "__main__":
    main()
