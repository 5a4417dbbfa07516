"""docs/quillon-page.mjs, the optional module of promises, on the real program:
failing fetches, two fetches in flight, a page that keeps its own result
functions (declared before the module, or assigned after it), and a login.
The cases are the page tests/sim/pages/module/cases.mjs."""

import base64
import os
import sys
import unittest

from harness import Display, Program, Simulator, wait_for
from login_results import served_page

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sim"))
from fetch_routes import BYTE_CYCLE, GBK_TEXT  # noqa: E402

BLANK_SOURCE = "<html><head></head><body></body></html>"


def as_text(body):
    """A body as fetchPage gives it without conversion: every LF removed,
    one character per byte."""
    return body.replace(b"\n", b"").decode("latin-1")


class PageModuleTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)

    def run_case(self, case, page="declared.html", own=""):
        query = "?case=" + case + ("&own=" + own if own else "")
        self.program = Program(self.display, self.sim.url("/module/" + page + query))
        self.addCleanup(self.program.stop)
        self.program.start()
        outcome = wait_for(lambda: [e for e in self.sim.events() if e["kind"] == "outcome"],
                           what="the case's outcome")[0]
        self.assertNotIn("error", outcome, outcome.get("error"))
        return outcome["value"]

    def own_calls(self, count):
        def enough():
            calls = sorted((e for e in self.sim.events() if e["kind"] == "own"), key=lambda e: e["index"])
            return calls if len(calls) >= count else None
        return [(c["name"], c["payload"]) for c in wait_for(enough, what="%d calls of the page's own" % count)]

    def assert_no_page_errors(self):
        self.assertNotIn("js: Uncaught", self.program.output())

    def test_a_failing_fetch_rejects_with_an_error(self):
        outcome = self.run_case("failing")
        self.assertEqual(outcome["scheme"], {"error": "Error: SetUrl failed: ftp://127.0.0.1/x"})
        self.assertEqual(outcome["refused"]["error"][:len("Error: SetUrl failed")], "Error: SetUrl failed")
        self.assertEqual(outcome["badCookie"]["error"][:len("Error: SetUrl failed")], "Error: SetUrl failed")
        self.assertIn("404", outcome["notFound"]["value"])
        self.assertEqual(outcome["notText"], {"error": "TypeError: fetchPage takes text only"})
        # The module asked for all of them: nothing reached the page's own functions.
        self.assertEqual([e for e in self.sim.events() if e["kind"] == "own"], [])
        self.assert_no_page_errors()

    def test_two_fetches_in_flight_each_get_their_own_body(self):
        gbk, raw = self.run_case("inFlight")
        self.assertEqual(gbk, {"value": GBK_TEXT.replace("\n", "")})
        self.assertEqual(raw, {"value": as_text((BYTE_CYCLE * 2)[:300])})

    def check_own_calls_keep_their_results(self, page, own=""):
        first, failing, last = self.run_case("mixed", page, own)
        self.assertEqual(first, {"value": "a\rb\rc\r"})
        self.assertEqual(failing, {"error": "Error: SetUrl failed: ftp://127.0.0.1/x"})
        self.assertEqual(last, {"value": as_text(b"A\x00B\r\n\x00C\nD\x00")})
        self.assertEqual(self.own_calls(3), [
            ("OnJsResult", base64.b64encode(BYTE_CYCLE[:5]).decode()),
            ("OnHtmlError", None),
            ("OnJsResult", ""),
        ])
        self.assert_no_page_errors()

    def test_own_functions_declared_before_the_module_keep_their_results(self):
        self.check_own_calls_keep_their_results("declared.html")

    def test_own_functions_assigned_after_the_module_keep_their_results(self):
        self.check_own_calls_keep_their_results("plain.html", own="assigned")

    def test_results_nobody_asked_for_are_dropped_without_an_error(self):
        first, failing, last = self.run_case("mixed", "plain.html")
        self.assertEqual((first["value"], failing["error"][:6]), ("a\rb\rc\r", "Error:"))
        self.assertIn("value", last)
        self.assert_no_page_errors()

    def test_login_yields_each_document_until_the_page_stops(self):
        outcome = self.run_case("login")
        sources = outcome["sources"]
        self.assertEqual(sources[0], BLANK_SOURCE)
        self.assertEqual(sources[-1], served_page(self.sim, "/login/done?state=login-done"))
        self.assertEqual(len(sources), 3, "about:blank, the page that navigates, the signed-in page")
        self.assertIs(outcome["shown"], True)
        # After the login, the login browser's reports reach the page's own function.
        self.assertEqual(self.own_calls(2), [("OnLoginResult", ""), ("OnLoginResult", base64.b64encode(
            served_page(self.sim, "/popups/target").encode()).decode())])
