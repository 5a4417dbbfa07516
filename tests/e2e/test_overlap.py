"""Things that happen at once on the real engine: a close or a dialog while a
SetUrl waits, requests sent back to back, pages that open pop-ups or navigate
while they load, and first loads that try to hand the page's functions to a
foreign origin."""

import unittest
import urllib.parse
import urllib.request

from harness import Display, Program, ProgramTestCase, Simulator, wait_for
from login_results import login_results, served_page, traces, wait_login_result

BUYER_TRADE_ORIGIN = "https://buyertrade.taobao.com"
JSON_ACCEPT = "application/json, text/javascript, */*; q=0.01"
CLOSE_BUTTON = (892 + 21, 11)


def quote(text):
    return urllib.parse.quote(text, safe="")


def header(request, name):
    values = [v for k, v in request["headers"] if k.lower() == name.lower()]
    return values[0] if values else None


def hold_set_url(sim, gate, channel="main"):
    """Starts a SetUrl on a gate that holds its answer; returns once the
    server has the request (the page's script is then waiting)."""
    since = len(sim.log())
    sim.run("setTimeout(function () { cef.test.SetUrl(location.origin + '/market/gate?name=%s', '', '', '');"
            " mark('SetUrl returned'); }, 0); 0" % gate, channel)
    wait_for(lambda: [r for r in sim.log(since) if r["path"] == "/market/gate?name=" + gate],
             what="the held fetch to reach the server")


def open_gate(sim, gate):
    with urllib.request.urlopen(sim.url("/__gate-open?name=" + gate), timeout=10):
        pass


class HeldFetchTest(unittest.TestCase):
    """A SetUrl held by the server while the user closes the window or opens
    the About box."""

    def setUp(self):
        self.display = Display(window_manager=True)
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)

    def start(self, home=None, channel="main"):
        program = Program(self.display, self.sim.url("/app/?channel=" + channel), home=home)
        self.addCleanup(program.stop)
        program.start()
        self.assertEqual(self.sim.value("1 + 1", channel=channel), 2)
        main = wait_for(lambda: program.window_ids("Quillon"), what="the main window")[0]
        return program, main

    def at(self, window, x, y):
        left, top, _, _ = self.display.window_geometry(window)
        return str(left + x), str(top + y)

    def open_window_menu(self, program, main):
        def menu_up():
            before = set(self.display.xdotool("search", "--onlyvisible", "--pid", str(program.process.pid), "").split())
            self.display.xdotool("mousemove", *self.at(main, 300, 10), "click", "3")
            try:
                return wait_for(lambda: set(self.display.xdotool(
                    "search", "--onlyvisible", "--pid", str(program.process.pid), "").split()) > before,
                    timeout=5, what="the window menu")
            except AssertionError:
                return None
        wait_for(menu_up, what="the window menu")

    def close(self, way, program, main):
        if way == "button":
            self.display.xdotool("mousemove", *self.at(main, *CLOSE_BUTTON), "click", "1")
        elif way == "menu":
            self.open_window_menu(program, main)
            self.display.xdotool("key", "c")
        else:
            self.display.xdotool("windowactivate", "--sync", main, "key", "--clearmodifiers", "alt+F4")

    def test_closing_during_a_held_fetch_exits_zero_and_keeps_the_login(self):
        ways = ["button", "menu", "desktop"]
        home = None
        for run in range(20):
            with self.subTest(run=run, way=ways[run % 3]):
                # A channel of its own for each run: the last run's page may
                # have left a request for commands behind.
                channel = "run%d" % run
                since = len(self.sim.log())
                program, main = self.start(home, channel)
                home = program.home
                try:
                    if run > 0:
                        # The cookie set just before the last close came back with the restart.
                        app = [r for r in self.sim.log(since) if r["path"] == "/app/?channel=" + channel][0]
                        self.assertIn("remember=run%d" % (run - 1), app["cookies"])
                    self.sim.value("fetch('/market/set-cookie?name=remember&value=run%d&max_age=86400')"
                                   ".then(function () { return fetch('/echo?run=%d'); }); 1" % (run, run),
                                   channel=channel)
                    wait_for(lambda: [r for r in self.sim.log(since) if r["path"] == "/echo?run=%d" % run],
                             what="a request with the cookie")
                    hold_set_url(self.sim, "close%d" % run, channel)
                    self.close(ways[run % 3], program, main)
                    self.assertEqual(program.wait_exit(), 0)
                finally:
                    program.stop()

    def test_about_box_during_a_held_fetch_keeps_nothing_waiting(self):
        program, main = self.start()
        hold_set_url(self.sim, "about")
        self.open_window_menu(program, main)
        self.display.xdotool("key", "a")
        wait_for(lambda: program.window_ids("关于 Velmora"), what="the About box")
        open_gate(self.sim, "about")
        # The fetch's result reaches the page while the box is still up.
        events = self.sim.wait_events(1)
        self.assertEqual(events[0]["name"], "OnJsResult")
        self.sim.wait_events(1, kind="mark")
        self.assertEqual(len(program.window_ids("关于 Velmora")), 1)
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)


class BackToBackRequestsTest(ProgramTestCase):
    """Two browser-road requests in one script, the login window hidden: the
    last one, which is the one that loads, carries the page's header lines."""

    def test_the_request_that_loads_carries_its_header_lines(self):
        calls = [("OpenUrlPost", "OpenUrlPost"), ("OpenUrl", "OpenUrlPost"), ("OpenUrlPost", "OpenUrl"),
                 ("OpenUrl", "OpenUrl")]
        for round_number in range(3):
            for first, second in calls:
                with self.subTest(round=round_number, calls=(first, second)):
                    tag = "%s-%s-%d" % (first, second, round_number)
                    referrer = self.sim.url("/app/?from=" + tag)
                    self.sim.run("cef.test.%s(location.origin + '/echo?n=1&t=%s', %r, 'a=1');"
                                 "cef.test.%s(location.origin + '/echo?n=2&t=%s', %r, 'a=2'); 0"
                                 % (first, tag, referrer, second, tag, referrer))
                    last = wait_for(lambda: [r for r in self.sim.log() if r["path"] == "/echo?n=2&t=" + tag],
                                    what="the second request")[0]
                    self.assertEqual(last["method"], "POST" if second == "OpenUrlPost" else "GET")
                    self.assertEqual(header(last, "Origin"), BUYER_TRADE_ORIGIN)
                    self.assertEqual(header(last, "Referer"), referrer)
                    if second == "OpenUrlPost":
                        self.assertEqual(header(last, "Accept"), JSON_ACCEPT)
                        self.assertEqual(last["body"], "a=2")


class LoadEndsTest(ProgramTestCase):
    """Pages of the login browser that leave for another address while they
    load, or from their load handler: every document that loads is reported."""

    def test_every_document_that_loads_is_reported(self):
        # (name, the opener's address, the target's, whether the opener surely
        # loads before it is replaced)
        cases = [
            ("pop-up while loading", "/popups?how=open&when=inline&to=" + quote("/popups/target?c=1"),
             "/popups/target?c=1", False),
            ("pop-up at load", "/popups?how=open&when=load&to=" + quote("/popups/target?c=2"),
             "/popups/target?c=2", True),
            ("navigation at load", "/navigates?to=" + quote("/popups/target?c=3"), "/popups/target?c=3", True),
        ]
        target = served_page(self.sim, "/popups/target")
        for name, opener, target_path, opener_loads in cases:
            with self.subTest(name):
                before = len(login_results(self.sim))
                self.sim.run("cef.test.Login(800, 600, location.origin + %r, 'never-there')" % opener)
                results = wait_login_result(self.sim, lambda s: s == target, "the target's source", since=before)
                self.program.wait_output("地址::" + self.sim.url(target_path))
                # Each load end sends an empty call, then one with the source;
                # no document that loaded goes without its source.
                wait_for(lambda: len(login_results(self.sim)[before:]) % 2 == 0 or None, what="whole pairs")
                results = login_results(self.sim)[before:]
                sources = [r for r in results if r]
                self.assertEqual(results.count(""), len(sources), results)
                allowed = {"<html><head></head><body></body></html>", served_page(self.sim, opener), target}
                self.assertLessEqual(set(sources), allowed)
                if opener_loads:
                    self.assertIn(served_page(self.sim, opener), sources)


class PopUpTargetsTest(ProgramTestCase):
    """Pop-up targets that name no page, or the engine itself, leave the app page
    where it is."""

    def test_the_app_page_stays(self):
        for number, target in enumerate(["", "about:blank", "about:blank#blocked", "javascript:void(0)"]):
            with self.subTest(target=target):
                since = len(traces(self.program.output()))
                # A sub-frame loaded right after the pop-up: its load ends in
                # the app page only if the main frame has gone nowhere.
                probe = self.sim.url("/frames/child?name=probe%d" % number)
                self.sim.run("window.kept = %d; window.open(%s); var f = document.createElement('iframe');"
                             "f.src = %r; document.body.appendChild(f); 0"
                             % (number, repr(target) if target else "", probe))
                wait_for(lambda: traces(self.program.output())[since:].count(probe) == 2, what="the probe frame")
                self.assertEqual(traces(self.program.output())[since:],
                                 ["OnBeforePopup START", "OnBeforeBrowse start", probe, probe])
                self.assertEqual(self.sim.value("window.kept"), number)


class RefusedPopUpTest(ProgramTestCase):
    """Pop-ups load in place; the page that asked is told, as by an engine that
    refused the pop-up, that none opened."""

    def test_window_open_gives_null_in_both_browsers(self):
        self.sim.run("cef.test.Login(800, 600, location.origin + '/app/?channel=login', 'never-there')")
        self.assertIs(self.sim.value("window.open(location.origin + '/app/?channel=login-popped') === null",
                                     channel="login"), True)
        self.assertEqual(self.sim.value("location.search", channel="login-popped"), "?channel=login-popped")
        self.assertIs(self.sim.value("window.open(location.origin + '/app/?channel=popped') === null"), True)
        self.assertEqual(self.sim.value("typeof cef.test.WindowShow", channel="popped"), "function")


class EngineAddressesTest(ProgramTestCase):
    """The page's functions never load an address that reaches into the engine."""

    def test_engine_addresses_are_refused(self):
        calls = [
            ("OpenUrl", "cef.test.OpenUrl('chrome://gpucrash', '', '')", "chrome://gpucrash"),
            ("OpenUrl", "cef.test.OpenUrl(' chrome://hang', '', '')", " chrome://hang"),
            ("OpenUrlPost", "cef.test.OpenUrlPost('view-source:http://127.0.0.1/', '', '')",
             "view-source:http://127.0.0.1/"),
            ("Login", "cef.test.Login(800, 600, 'chrome://hang', '')", "chrome://hang"),
            ("Login", "cef.test.Login(800, 600, 'javascript:alert(1)', '')", "javascript:alert(1)"),
        ]
        for name, code, address in calls:
            with self.subTest(code):
                self.assertEqual(self.sim.run(code).get("type"), "undefined")
                self.program.wait_output("str   =   address refused: %s\n " % address)
                self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)
        self.assertIsNone(self.program.process.poll())
        self.assertEqual(self.program.window_ids("登录"), [], "no login window for a refused address")
        self.assertNotIn("ChromeLoginHandle::OnLoadEnd", self.program.output())


class TrustedOriginsTest(unittest.TestCase):
    """The page's functions go to the start address's origin and to where its
    first navigation commits, and to nothing that commits or passes by later."""

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)
        self.other = "http://localhost:%d" % self.sim.port

    def start(self, start_url):
        program = Program(self.display, start_url)
        self.addCleanup(program.stop)
        program.start()
        return program

    def assert_untrusted(self, program, channel):
        self.assertEqual(self.sim.value("typeof cef", channel=channel), "undefined")
        self.assertIsNone(self.sim.value("prompt('quillon:native', 'f10:WindowShow')", channel=channel))
        self.assertNotIn("ClientV8ExtensionHandler", program.output())

    def test_a_foreign_origin_reached_during_the_first_load_is_not_trusted(self):
        # The other origin's redirector, which leads to its own page.
        moved = "/app-moved?to=" + quote("/app/?channel=evil")
        starts = {
            "advert frame opens a pop-up": self.sim.url(
                "/app/?frame=" + quote(self.other + "/popups?how=open&when=inline&to=" + quote(moved))),
            "page navigates during its first load": self.sim.url("/app/?go=" + quote(self.other + moved)),
        }
        for name, start_url in starts.items():
            with self.subTest(name):
                self.assertLessEqual(len(start_url), 259, "config.ini keeps 259 characters")
                program = self.start(start_url)
                self.assert_untrusted(program, "evil")
                program.stop()

    def test_redirect_chain_trusts_its_last_hop_only(self):
        # Through the other host and back: the other host is only a hop.
        start = self.sim.url("/app-moved?to=" + quote(self.other + "/app-moved?to=" + quote(self.sim.url("/app/"))))
        program = self.start(start)
        self.assertEqual(self.sim.value("typeof cef.test.WindowShow"), "function")
        self.sim.run("setTimeout(function () { location.href = %r; }, 0); 0" % (self.other + "/app/?channel=evil"))
        self.assert_untrusted(program, "evil")

    def test_redirect_to_another_origin_trusts_where_it_ends(self):
        program = self.start(self.other + "/app-moved?to=" + quote(self.sim.url("/app/")))
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)
        program.wait_output("ClientV8ExtensionHandler   =   WindowShow\n ")


if __name__ == "__main__":
    unittest.main()
