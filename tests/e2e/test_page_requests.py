"""The page's requests on the real engine against the simulator: SetUrl's fetch
outside the browsers, OpenUrl and OpenUrlPost through the login browser, and
OpenExplorer with a stand-in desktop opener. Each test checks what went over
the wire (the simulator's log) and what the page received, in order."""

import base64
import json
import os
import shutil
import stat
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request

from harness import Display, Program, ProgramTestCase, Simulator, wait_for

USER_AGENT = ("Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/51.0.2704.84 Safari/537.36")
BUYER_TRADE_ORIGIN = "https://buyertrade.example.com"
JSON_ACCEPT = "application/json, text/javascript, */*; q=0.01"
FETCH_TIMEOUT = 3  # seconds, short so that a stalled server ends a test quickly

OPENER = """#!%s
import json, sys
with open(%r, "a") as record:
    record.write(json.dumps(sys.argv[1:]) + "\\n")
"""


def js(value):
    return json.dumps(value)


def headers_of(entry):
    return {name: value for name, value in entry["headers"]}


def origin_of(headers):
    """The value of the origin header, whatever its letter case."""
    values = [value for name, value in headers.items() if name.lower() == "origin"]
    return values[0] if len(values) == 1 else values


class PageRequestsTestCase(ProgramTestCase):
    """The program on the app page with a short fetch time-out, a buyer-trade
    origin of the test's own, and a stand-in desktop opener first on PATH."""

    # More lines for config.ini's [request] section.
    request_settings = ""

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)
        opener_dir = tempfile.mkdtemp(prefix="quillon-opener-")
        self.addCleanup(shutil.rmtree, opener_dir, ignore_errors=True)
        self.opener_record = os.path.join(opener_dir, "record")
        opener = os.path.join(opener_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write(OPENER % (sys.executable, self.opener_record))
        os.chmod(opener, 0o755)
        config = "[index]\nIP=%s\n[request]\nFetchTimeout=%d\nBuyerTradeOrigin=%s\n%s" % (
            self.sim.url("/app/"), FETCH_TIMEOUT, BUYER_TRADE_ORIGIN, self.request_settings)
        self.config = config
        self.program = Program(self.display, config_text=config)
        self.program.env["PATH"] = opener_dir + os.pathsep + self.program.env.get("PATH", "")
        self.program.env.update(self.program_environment())
        self.addCleanup(self.program.stop)
        self.program.start()
        self.assertEqual(self.sim.value("1 + 1", timeout=60), 2)

    def program_environment(self):
        """More environment variables for the program."""
        return {}

    # --- the page -------------------------------------------------------------

    def page_events(self, since=0):
        """What the page's result functions and mark() received, in the page's order."""
        return json.loads(self.sim.value("JSON.stringify(events.slice(%d))" % since))

    def run_marked(self, code):
        """Runs `code`, then mark('returned'), in one script; returns the event
        count before it and the type of the value the script saw."""
        since = len(self.page_events())
        outcome = self.sim.run("window.__value = %s; mark('returned'); window.__value" % code)
        return since, outcome["type"]

    def set_url(self, url, referrer="", cookie="", charset="", timeout=30):
        """Calls SetUrl and returns the page's events from the call on, up to
        its OnJsResult, without the login browser's reports."""
        since, value_type = self.run_marked("cef.test.SetUrl(%s, %s, %s, %s)" % (
            js(url), js(referrer), js(cookie), js(charset)))
        self.assertEqual(value_type, "undefined")

        def until_result():
            events = [e for e in self.page_events(since) if e["name"] != "OnLoginResult"]
            return events if any(e["name"] == "OnJsResult" for e in events) else None
        events = wait_for(until_result, timeout, what="OnJsResult for " + url)
        return [(e["name"], e["payload"]) for e in events]

    def fetch(self, url, referrer="", cookie="", charset=""):
        """SetUrl that succeeds: the body the page received, as bytes."""
        events = self.set_url(url, referrer, cookie, charset)
        self.assertEqual([name for name, _ in events], ["returned", "OnJsResult"], url)
        return base64.b64decode(events[1][1], validate=True)

    def assert_transport_error(self, url, timeout=30):
        self.assertEqual(self.set_url(url, timeout=timeout),
                         [("returned", None), ("OnHtmlError", None), ("OnJsResult", "")], url)

    def wait_login_page(self, text):
        """Waits until a load in the login browser has ended with a page holding `text`."""
        def loaded():
            sources = json.loads(self.sim.value(
                "JSON.stringify(events.filter(function (e) { return e.name === 'OnLoginResult'; })"
                ".map(function (e) { return decode(e.payload); }))"))
            return any(text in source for source in sources)
        wait_for(loaded, what="the login browser's page with " + text)

    # --- the wire -------------------------------------------------------------

    def requests_to(self, path, since=0):
        return [e for e in self.sim.log(since) if e["path"] == path]

    def one_request(self, path):
        entries = wait_for(lambda: self.requests_to(path), what="a request for " + path)
        self.assertEqual(len(entries), 1, path)
        return entries[0]

    def raw_body(self, path):
        try:
            with urllib.request.urlopen(self.sim.url(path), timeout=30) as response:
                return response.read()
        except urllib.error.HTTPError as error:
            return error.read()


class SetUrlTest(PageRequestsTestCase):
    def test_header_lines_are_exactly_referer_and_user_agent(self):
        referrer = "http://shop.example.com/item?id=7&from=list"
        self.fetch(self.sim.url("/echo?with-referrer"), referrer)
        self.fetch(self.sim.url("/echo?without-referrer"))
        with_referrer = headers_of(self.one_request("/echo?with-referrer"))
        without_referrer = headers_of(self.one_request("/echo?without-referrer"))
        # Only what HTTP/1.1 itself asks for: no language or encoding of the program's choosing.
        own = {"Host", "Connection"}
        self.assertEqual(set(with_referrer), own | {"Referer", "User-Agent"})
        self.assertEqual(set(without_referrer), own | {"User-Agent"})
        self.assertEqual(with_referrer["Referer"], referrer)
        self.assertEqual(with_referrer["User-Agent"], USER_AGENT)
        self.assertEqual(without_referrer["User-Agent"], USER_AGENT)

    def test_the_body_comes_back_as_the_server_sent_it_without_line_feeds(self):
        self.assertEqual(self.fetch(self.sim.url("/market/crlf")), b"a\rb\rc\r")
        self.assertEqual(self.fetch(self.sim.url("/market/zeros")), b"A\x00B\r\x00CD\x00")
        for length, payload_length in ((0, 0), (1, 4), (3, 4), (100, 136), (1000, 1336)):
            events = self.set_url(self.sim.url("/market/bytes?n=%d" % length))
            payload = events[-1][1]
            self.assertEqual(len(payload), payload_length, length)
            self.assertEqual(base64.b64decode(payload), self.raw_body("/market/bytes?n=%d" % length))

    def test_charset_gbk_in_any_case_converts_the_body_to_utf8(self):
        raw = self.raw_body("/market/gbk.html")
        text = raw.decode("gbk").replace("\n", "")
        self.assertIn("已买到的宝贝", text)
        for charset in ("gbk", "GBK", "Gbk"):
            self.assertEqual(self.fetch(self.sim.url("/market/gbk.html"), charset=charset).decode("utf-8"), text,
                             charset)
        for charset in ("gb2312", "utf-8", "", "gbk "):
            self.assertEqual(self.fetch(self.sim.url("/market/gbk.html"), charset=charset),
                             raw.replace(b"\n", b""), charset)

    def test_a_large_gbk_page_arrives_whole(self):
        raw = self.raw_body("/market/large?mb=20&gbk=1")
        text = raw.decode("gbk").replace("\n", "").encode("utf-8")
        since, _ = self.run_marked("cef.test.SetUrl(%s, '', '', 'gbk')" % js(self.sim.url("/market/large?mb=20&gbk=1")))
        wait_for(lambda: self.sim.value("events.length") > since + 1, 60, what="the large page")
        # Only its length and both ends cross back: the page decodes them itself.
        summary = json.loads(self.sim.value(
            "(function (p) { var t = decode(p);"
            " return JSON.stringify([p.length, t.length, t.slice(0, 40), t.slice(-40)]); })"
            "(events[events.length - 1].payload)"))
        expected = text.decode("utf-8")
        self.assertEqual(summary, [4 * ((len(text) + 2) // 3), len(expected), expected[:40], expected[-40:]])

    def test_http_error_statuses_bring_their_bodies(self):
        for code in (400, 401, 403, 404, 405, 407, 409, 410, 418, 451, 500, 501, 503, 599):
            path = "/market/status?code=%d" % code
            self.assertEqual(self.fetch(self.sim.url(path)), self.raw_body(path).replace(b"\n", b""), code)

    def test_transport_errors_give_html_error_then_the_empty_result(self):
        refused_port = self.sim.get_json("/__refused-port")
        for url in ("http://no-such-host.invalid/",
                    "http://127.0.0.1:%d/" % refused_port,
                    self.sim.url("/market/reset?at=start"),
                    self.sim.url("/market/reset"),
                    self.sim.url("/market/loop"),
                    self.sim.url("/market/redirect?to=file:///etc/passwd"),
                    "ftp://127.0.0.1:%d/" % self.sim.port,
                    "file:///etc/passwd",
                    "javascript:alert(1)",
                    "not an address",
                    ""):
            self.assert_transport_error(url)

    def test_a_stalled_server_ends_as_a_transport_error_within_the_time_out(self):
        # The configured time-out is short; the default would outlast these waits.
        for path in ("/market/stall", "/market/stall?at=start"):
            self.assert_transport_error(self.sim.url(path), timeout=FETCH_TIMEOUT + 12)
        self.assertEqual(len(self.requests_to("/market/stall")), 1)

    def test_a_referrer_with_a_line_break_is_refused_before_sending(self):
        since = len(self.sim.log())
        self.assertEqual(self.set_url(self.sim.url("/echo?injected"), "http://a/\r\nX-Injected: 1"),
                         [("returned", None), ("OnHtmlError", None), ("OnJsResult", "")])
        self.assertEqual(self.requests_to("/echo?injected", since), [])

    def test_redirects_are_followed_with_the_same_header_lines(self):
        self.assertEqual(self.fetch(self.sim.url("/market/hops?n=3"), "http://ref.example/"),
                         self.raw_body("/market/bytes?n=10"))
        for path in ("/market/hops?n=3", "/market/hops?n=2", "/market/hops?n=1"):
            headers = headers_of(self.one_request(path))
            self.assertEqual((headers["Referer"], headers["User-Agent"]), ("http://ref.example/", USER_AGENT))

    def test_cookie_text_is_stored_as_the_cookies_cookie_for_the_whole_run(self):
        def cookie_of(path):
            return headers_of(self.one_request(path)).get("Cookie")

        self.fetch(self.sim.url("/echo?first"), cookie="first=1")
        self.assertEqual(cookie_of("/echo?first"), "Cookies=first=1")
        self.fetch(self.sim.url("/echo?kept"))
        self.assertEqual(cookie_of("/echo?kept"), "Cookies=first=1")
        # Attributes in the text apply to the cookie.
        self.fetch(self.sim.url("/market/bytes?n=1"), cookie="second=2; Path=/market")
        self.assertEqual(cookie_of("/market/bytes?n=1"), "Cookies=second=2; Cookies=first=1")
        self.fetch(self.sim.url("/echo?outside-path"))
        self.assertEqual(cookie_of("/echo?outside-path"), "Cookies=first=1")
        # A redirect to another host does not take the cookie along.
        elsewhere = "http://localhost:%d/echo?elsewhere" % self.sim.port
        self.fetch(self.sim.url("/market/redirect?to=" + urllib.request.quote(elsewhere, safe="")))
        self.assertIsNone(cookie_of("/echo?elsewhere"))
        self.fetch(self.sim.url("/echo?expired"), cookie="gone; Max-Age=0")
        self.assertIsNone(cookie_of("/echo?expired"))

    def test_cookie_text_with_a_line_break_or_zero_is_refused_before_sending(self):
        since = len(self.sim.log())
        for cookie in ("a=1\nEvil=2", "v2\nsessionid=forged; Path=/", "a=1\r\nX: 1", "a=1\u0000b"):
            self.assertEqual(self.set_url(self.sim.url("/echo?refused"), cookie=cookie),
                             [("returned", None), ("OnHtmlError", None), ("OnJsResult", "")], repr(cookie))
        self.assertEqual(self.requests_to("/echo?refused", since), [])
        self.fetch(self.sim.url("/echo?after-refused"))
        self.assertIsNone(headers_of(self.one_request("/echo?after-refused")).get("Cookie"))

    def test_cookies_with_an_expiry_outlive_the_run_and_session_cookies_do_not(self):
        self.fetch(self.sim.url("/echo?set"), cookie="text=1; Expires=Wed, 01 Jan 2031 00:00:00 GMT")
        self.fetch(self.sim.url("/market/set-cookie?name=kept&value=2&max_age=86400"))
        self.fetch(self.sim.url("/market/set-cookie?name=session&value=3"))
        self.program.stop()
        again = Program(self.display, config_text=self.config, home=self.program.home)
        again.start()
        self.addCleanup(again.stop)
        self.program = again
        self.assertEqual(self.sim.value("1 + 1", timeout=60), 2)
        self.fetch(self.sim.url("/echo?after-restart"))
        cookies = headers_of(self.one_request("/echo?after-restart")).get("Cookie", "")
        self.assertEqual(sorted(c.strip() for c in cookies.split(";")), ["Cookies=text=1", "kept=2"])

    def test_a_non_ascii_address_travels_as_its_gbk_bytes(self):
        self.fetch(self.sim.url("/echo?q=中文 订单"))
        self.one_request("/echo?q=%D6%D0%CE%C4%20%B6%A9%B5%A5")

    def test_the_address_goes_out_as_written(self):
        # Signed query strings depend on every byte, stray "%" and needless escapes included.
        self.fetch(self.sim.url("/echo/%41?pct=100%&enc=%41%2F&q=a+b"))
        self.one_request("/echo/%41?pct=100%&enc=%41%2F&q=a+b")

    def test_a_chunked_body_with_a_broken_chunk_size_is_a_transport_error(self):
        for size in ("zz", "-5", ""):
            self.assert_transport_error(self.sim.url("/market/bad-chunk?size=" + size))

    def test_results_run_only_after_set_url_has_returned(self):
        outcome = self.sim.run("var seen = []; var keep = OnJsResult;"
                               "OnJsResult = function (p) { seen.push('result'); keep(p); };"
                               "cef.test.SetUrl(%s, '', '', ''); seen.push('returned'); seen.length"
                               % js(self.sim.url("/market/crlf")))
        self.assertEqual(outcome["value"], 1, "nothing ran during the call")
        wait_for(lambda: self.sim.value("seen.length") == 2, what="the result")
        self.assertEqual(self.sim.value("seen.join()"), "returned,result")
        self.sim.run("OnJsResult = keep")

    def test_the_body_is_traced_by_its_length_not_its_content(self):
        self.fetch(self.sim.url("/market/gbk.html"))
        length = len(self.raw_body("/market/gbk.html").replace(b"\n", b""))
        self.program.wait_output("str   =   body of %d bytes\n " % length)
        self.assertNotIn("已买到", self.program.output())
        self.assertNotIn("<html>", self.program.output())

    def test_windows_and_the_login_browser_work_during_a_slow_fetch(self):
        self.sim.run("cef.test.Login(800, 600, location.origin + '/app/?channel=login', 'never-there')")
        self.assertEqual(self.sim.value("1 + 1", channel="login", timeout=60), 2)
        outcome = {}

        def call():
            try:
                outcome["events"] = self.set_url(self.sim.url("/market/gate?name=slow"), timeout=60)
            except Exception as error:  # reported by the main thread below
                outcome["error"] = error
        caller = threading.Thread(target=call)
        caller.start()
        self.addCleanup(caller.join)
        self.one_request("/market/gate?name=slow")
        try:
            # The fetch is waiting on the gate: the login browser runs scripts and loads pages.
            self.assertEqual(self.sim.value("6 * 7", channel="login"), 42)
            self.sim.run("location.href = '/echo?during-the-fetch'", channel="login")
            self.one_request("/echo?during-the-fetch")
            self.assertTrue(caller.is_alive(), "SetUrl is still waiting: %r" % outcome)
        finally:
            urllib.request.urlopen(self.sim.url("/__gate-open?name=slow"), timeout=30).close()
        caller.join(60)
        self.assertEqual(outcome["events"][0], ("returned", None), outcome)
        self.assertEqual(outcome["events"][1][0], "OnJsResult", outcome)
        self.assertRegex(base64.b64decode(outcome["events"][1][1]), b"^\\.*gate opened$")


class FetchLimitsTest(PageRequestsTestCase):
    """A body over the size limit and a transfer past the deadline are transport
    errors; a body under the limit and a short transfer come whole."""

    request_settings = "FetchDeadline=3\nMaxBodyMB=1\n"

    def test_a_body_over_the_limit_is_a_transport_error_as_soon_as_it_passes(self):
        self.assert_transport_error(self.sim.url("/market/large?mb=3"))
        self.program.wait_output("str   =   body over 1 MB refused\n ")
        self.assertEqual(len(self.fetch(self.sim.url("/market/bytes?n=1000000"))), 1000000)
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)

    def test_a_server_that_never_stops_dripping_ends_at_the_deadline(self):
        # A dot every half second: never idle, so only the deadline ends it.
        self.assert_transport_error(self.sim.url("/market/gate?name=drip"), timeout=FETCH_TIMEOUT + 12)
        self.program.wait_output("str   =   fetch deadline passed\n ")
        self.assertEqual(self.fetch(self.sim.url("/market/crlf")), b"a\rb\rc\r")


class CookieStoreTest(PageRequestsTestCase):
    """SetUrl's cookie store is bounded as a browser's (180 cookies per site, the
    latest kept), costs a response of many cookies little, and never writes
    through a link planted at its file."""

    request_settings = "FetchDeadline=10\n"

    def store(self):
        return os.path.join(self.program.env["XDG_DATA_HOME"], "Webkit", "FetchCookies")

    def test_6500_cookies_in_one_response_arrive_in_time_and_the_store_keeps_the_latest_180(self):
        # The result arrives, not a transport error, and well before the page's wait gives up.
        self.assertEqual(self.fetch(self.sim.url("/market/cookies?n=6500&max_age=86400")), b"6500 cookies")
        with open(self.store()) as f:
            stored = [line.split("=")[0] for line in f.read().splitlines()]
        latest = ["c%d" % i for i in range(6320, 6500)]
        self.assertEqual(sorted(stored), sorted(latest))
        self.fetch(self.sim.url("/market/bytes?n=1"))
        sent = headers_of(self.one_request("/market/bytes?n=1"))["Cookie"]
        self.assertEqual(sorted(c.strip().split("=")[0] for c in sent.split(";")), sorted(latest))

    def test_a_link_planted_at_the_store_is_replaced_and_its_target_untouched(self):
        target = os.path.join(self.program.home, "someone-elses-file")
        with open(target, "w") as f:
            f.write("not a cookie store\n")
        os.chmod(target, 0o644)
        os.makedirs(os.path.dirname(self.store()), exist_ok=True)
        os.symlink(target, self.store())
        self.fetch(self.sim.url("/market/set-cookie?name=kept&value=1&max_age=86400"))
        with open(target) as f:
            self.assertEqual(f.read(), "not a cookie store\n")
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o644)
        self.assertFalse(os.path.islink(self.store()))
        self.assertEqual(stat.S_IMODE(os.lstat(self.store()).st_mode), 0o600)
        with open(self.store()) as f:
            self.assertRegex(f.read(), "^kept=1;")


class BrowserRoadTest(PageRequestsTestCase):
    def wait_login_window(self, visible):
        wait_for(lambda: bool(self.program.window_ids("登录")) == visible,
                 what="the login window to be " + ("shown" if visible else "hidden"))

    def test_open_url_loads_while_visible_and_requests_while_hidden(self):
        same_origin_page = self.sim.url("/app/orders?page=2")
        # Hidden (as at start): the request road, with exactly origin and Referer added.
        since, value_type = self.run_marked("cef.test.OpenUrl(%s, %s, 'never read')" % (
            js(self.sim.url("/echo?hidden")), js(same_origin_page)))
        self.assertEqual(value_type, "undefined")
        hidden = headers_of(self.one_request("/echo?hidden"))
        self.wait_login_page("/echo?hidden")
        self.assertEqual(origin_of(hidden), BUYER_TRADE_ORIGIN)
        self.assertEqual(hidden["Referer"], same_origin_page)
        self.assertNotEqual(hidden.get("Accept"), JSON_ACCEPT)

        # Shown by Login: the load road, a plain navigation.
        login = self.sim.url("/market/set-cookie?name=login_token&value=L1")
        self.sim.run("cef.test.Login(800, 600, %s, 'never-there')" % js(login))
        self.wait_login_window(True)
        self.wait_login_page("cookie login_token set")
        self.sim.run("cef.test.OpenUrl(%s, %s, 'never read')" % (
            js(self.sim.url("/echo?visible")), js(same_origin_page)))
        visible = headers_of(self.one_request("/echo?visible"))
        self.wait_login_page("/echo?visible")
        self.assertEqual(visible["Cookie"], "login_token=L1")
        # The request road's lines are the plain load's and exactly those two more.
        self.assertEqual({name.lower() for name in hidden} - {"origin", "referer"},
                         {name.lower() for name in visible} - {"cookie"})
        self.assertNotIn("Referer", visible)

        # Hidden again once the login browser reaches the done mark.
        self.sim.run("cef.test.Login(800, 600, %s, 'done-mark-here')" % js(self.sim.url("/echo?done-mark-here")))
        self.wait_login_window(False)
        self.sim.run("cef.test.OpenUrl(%s, %s, '')" % (js(self.sim.url("/echo?hidden-again")), js(same_origin_page)))
        again = headers_of(self.one_request("/echo?hidden-again"))
        self.assertEqual(origin_of(again), BUYER_TRADE_ORIGIN)
        self.assertEqual(again["Cookie"], "login_token=L1")

    def test_open_url_and_open_url_post_name_the_origin_line_alike(self):
        names = {}
        for function, path in (("OpenUrl", "/echo?origin-get"), ("OpenUrlPost", "/echo?origin-post")):
            self.sim.run("cef.test.%s(%s, location.href, 'a=1')" % (function, js(self.sim.url(path))))
            entry = self.one_request(path)
            self.wait_login_page(path)
            names[function] = [name for name, _ in entry["headers"] if name.lower() == "origin"]
        self.assertEqual(names, {"OpenUrl": ["origin"], "OpenUrlPost": ["origin"]})

    def test_addresses_load_as_a_browser_reads_them(self):
        # Escapes stay as written beside a "%" that starts none; backslashes before the query are slashes.
        for written, sent in (("/echo?pct=100%&enc=%2F%E4%B8%AD", "/echo?pct=100%25&enc=%2F%E4%B8%AD"),
                              ("\\echo\\b?x=1", "/echo/b?x=1")):
            self.sim.run("cef.test.OpenUrl(location.origin + %s, location.href, 'never read')" % js(written))
            self.assertEqual(origin_of(headers_of(self.one_request(sent))), BUYER_TRADE_ORIGIN, written)

    def test_browser_road_carries_the_login_cookies_and_set_url_does_not(self):
        self.sim.run("cef.test.OpenUrl(%s, '', '')" % js(self.sim.url("/market/set-cookie?name=login_token&value=L2")))
        self.one_request("/market/set-cookie?name=login_token&value=L2")
        self.sim.run("cef.test.OpenUrl(%s, '', '')" % js(self.sim.url("/echo?open-url")))
        self.sim.run("cef.test.OpenUrlPost(%s, '', 'a=1')" % js(self.sim.url("/echo?open-url-post")))
        self.assertEqual(headers_of(self.one_request("/echo?open-url"))["Cookie"], "login_token=L2")
        self.assertEqual(headers_of(self.one_request("/echo?open-url-post"))["Cookie"], "login_token=L2")
        self.fetch(self.sim.url("/echo?set-url"))
        self.assertNotIn("Cookie", headers_of(self.one_request("/echo?set-url")))

    def test_open_url_post_sends_the_body_as_utf8_with_the_json_accept(self):
        body = '{"订单":"已买到","n":1}'
        referrer = self.sim.url("/app/trade")
        for visible in (False, True):
            path = "/echo?post-visible=%d" % visible
            if visible:
                self.sim.run("cef.test.Login(800, 600, %s, 'never-there')" % js(self.sim.url("/echo?login")))
                self.wait_login_window(True)
                self.wait_login_page("/echo?login")
            since, value_type = self.run_marked("cef.test.OpenUrlPost(%s, %s, %s)" % (
                js(self.sim.url(path)), js(referrer), js(body)))
            self.assertEqual(value_type, "undefined")
            entry = self.one_request(path)
            self.wait_login_page(path)
            headers = headers_of(entry)
            self.assertEqual(entry["method"], "POST")
            self.assertEqual(entry["body"].encode("latin-1"), body.encode("utf-8"))
            self.assertEqual(headers["Accept"], JSON_ACCEPT)
            self.assertEqual(origin_of(headers), BUYER_TRADE_ORIGIN)
            self.assertEqual(headers["Referer"], referrer)
        self.assertEqual(self.program.output().count("11111111111111111111   =   %d\n " % len(body.encode("utf-8"))), 2)

    def test_a_referrer_of_another_origin_goes_out_as_its_origin(self):
        cross = "http://localhost:%d/trade/list?page=3" % self.sim.port
        self.sim.run("cef.test.OpenUrl(%s, %s, '')" % (js(self.sim.url("/echo?cross")), js(cross)))
        self.assertEqual(headers_of(self.one_request("/echo?cross"))["Referer"], "http://localhost:%d/" % self.sim.port)
        self.program.wait_output("str   =   Referer %s is not allowed to %s, sent as \"http://localhost:%d/\"\n "
                                 % (cross, self.sim.url("/echo?cross"), self.sim.port))
        self.sim.run("cef.test.OpenUrl(%s, '', '')" % js(self.sim.url("/echo?empty-referrer")))
        self.assertNotIn("Referer", headers_of(self.one_request("/echo?empty-referrer")))

    def test_wrong_calls_send_nothing(self):
        since = len(self.sim.log())
        for code in ("cef.test.OpenUrl(%s, '')" % js(self.sim.url("/echo?wrong")),
                     "cef.test.OpenUrl(%s, 1, '')" % js(self.sim.url("/echo?wrong")),
                     "cef.test.OpenUrlPost(%s, '', {})" % js(self.sim.url("/echo?wrong")),
                     "cef.test.SetUrl(%s, '', '')" % js(self.sim.url("/echo?wrong")),
                     "cef.test.SetUrl(%s, '', '', null)" % js(self.sim.url("/echo?wrong"))):
            self.assertEqual(self.run_marked(code)[1], "undefined", code)
        self.fetch(self.sim.url("/echo?afterwards"))
        self.assertEqual([e["path"] for e in self.sim.log(since) if e["path"].startswith("/echo")],
                         ["/echo?afterwards"])


class OpenExplorerTest(PageRequestsTestCase):
    def recorded(self):
        try:
            with open(self.opener_record) as f:
                return [json.loads(line) for line in f]
        except FileNotFoundError:
            return []

    def test_the_opener_gets_exactly_the_text_and_the_script_gets_undefined(self):
        address = self.sim.url("/echo?a=1&b=two")
        home = self.program.home
        path = os.path.join(home, "订单 目录", "it's \"here\".txt")
        calls = [(js(42), None), (js(address), [address]), (js(path), [path])]
        for argument, expected in calls:
            outcome = self.sim.run("cef.test.OpenExplorer(%s)" % argument)
            self.assertEqual(outcome["type"], "undefined")
        # Each opening is a process of its own: they may finish in either order.
        records = wait_for(lambda: len(self.recorded()) == 2 and self.recorded(), what="two openings")
        self.assertIn([address], records)
        opened_file = [r for r in records if r != [address]]
        self.assertEqual(len(opened_file), 1)
        self.assertEqual(len(opened_file[0]), 1)
        self.assertEqual(urllib.request.url2pathname(opened_file[0][0][len("file://"):]), path)
        self.assertEqual(self.program.output().count("ClientV8ExtensionHandler   =   OpenExplorer\n "), 3)

    def test_shell_syntax_in_the_text_is_never_run(self):
        marker = os.path.join(self.program.home, "ran")
        text = "x; touch %s; $(touch %s)" % (marker, marker)
        self.sim.run("cef.test.OpenExplorer(%s)" % js(text))
        # Then a known one: once it is there, the text's own has had its turn.
        self.sim.run("cef.test.OpenExplorer(%s)" % js("/tmp/after"))
        records = wait_for(lambda: ["file:///tmp/after"] in self.recorded() and self.recorded(), what="the openings")
        for record in records:
            self.assertEqual(len(record), 1)
            self.assertFalse(record[0].startswith("file://" + os.getcwd()), records)
        self.assertFalse(os.path.exists(marker))

    def test_addresses_open_as_addresses_and_options_never_reach_the_opener(self):
        cases = [("https://example.com/a b?q=1", ["https://example.com/a%20b?q=1"]),
                 ("file:///tmp/x y", ["file:///tmp/x%20y"]),
                 ("www.example.com/list", ["http://www.example.com/list"]),
                 ("--help", None), ("-x", None)]
        for text, _ in cases:
            self.sim.run("cef.test.OpenExplorer(%s)" % js(text))
        self.sim.run("cef.test.OpenExplorer(%s)" % js("/tmp/last"))
        wanted = [expected for _, expected in cases if expected] + [["file:///tmp/last"]]
        records = wait_for(lambda: all(w in self.recorded() for w in wanted) and self.recorded(),
                           what="the openings")
        for record in records:
            self.assertEqual(len(record), 1)
            self.assertFalse(record[0].startswith("-"), record)
            self.assertFalse(record[0].startswith("file://" + os.getcwd()), record)


if __name__ == "__main__":
    unittest.main()
