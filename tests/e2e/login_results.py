"""What the login browser reports to the page, and what the tests compare it
with: the pages as the simulator serves them, and the windows on the display."""

import base64
import json
import re
import urllib.error
import urllib.request

from harness import DEFAULT_TIMEOUT, wait_for


def login_results(sim):
    """Payloads of the page's "OnLoginResult('%s')" calls in the order the page
    ran them, each decoded from Base64 to text."""
    payloads = json.loads(sim.value(
        "JSON.stringify(events.filter(function (e) { return e.name === 'OnLoginResult'; })"
        ".map(function (e) { return e.payload; }))"))
    return [base64.b64decode(p, validate=True).decode("utf-8") for p in payloads]


def wait_login_results(sim, count, timeout=DEFAULT_TIMEOUT):
    return wait_for(lambda: (lambda r: r if len(r) >= count else None)(login_results(sim)), timeout,
                    what="%d login results" % count)


def wait_login_result(sim, predicate, what, since=0, timeout=DEFAULT_TIMEOUT):
    """Waits for a source reported after the first `since` results that
    satisfies `predicate`; returns the results after those."""
    return wait_for(lambda: (lambda r: r if any(predicate(s) for s in r) else None)(login_results(sim)[since:]),
                    timeout, what=what)


def served_page(sim, path_or_url, cookies=""):
    """The body the simulator serves for `path_or_url`, as text."""
    url = path_or_url if "://" in path_or_url else sim.url(path_or_url)
    request = urllib.request.Request(url, headers={"Cookie": cookies} if cookies else {})
    try:
        with urllib.request.urlopen(request, timeout=DEFAULT_TIMEOUT) as response:
            return response.read().decode("utf-8")
    except urllib.error.HTTPError as error:
        return error.read().decode("utf-8")


def screen_size(display):
    return tuple(int(v) for v in display.xdotool("getdisplaygeometry").split())


def visible_windows(display):
    return set(display.xdotool("search", "--onlyvisible", "--name", ".*").split())


def traces(output):
    """The texts of the clients' "str   =   %s\\n " trace lines, in order."""
    return re.findall(r"(?<!ChromeLoginHandle )str   =   ([^\n]*)\n ", output)
