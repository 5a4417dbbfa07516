"""The page's Login on the real engine: the login window, the login browser's
loads, the done mark, the shared cookies, and every load end reported to the
page as a pair of "OnLoginResult('%s')" calls."""

import re
import unittest
import urllib.parse

from harness import ProgramTestCase, wait_for
from login_results import (login_results, screen_size, served_page, traces, wait_login_result,
                           wait_login_results)

BLANK_SOURCE = "<html><head></head><body></body></html>"
POPUP_WAYS = ["open", "open-features", "open-noopener", "link", "link-ctrl", "link-shift", "form"]


def cookie_names(header):
    return sorted(part.split("=", 1)[0].strip() for part in header.split(";") if part.strip())


class LoginTestCase(ProgramTestCase):
    window_manager = True

    def login(self, width, height, address_expression, mark):
        outcome = self.sim.run("cef.test.Login(%d, %d, %s, %r)" % (width, height, address_expression, mark))
        self.assertEqual(outcome.get("type"), "undefined", outcome)

    def login_window(self):
        windows = self.program.window_ids("登录")
        return windows[0] if windows else None

    def assert_shown_centred(self, size):
        window = wait_for(self.login_window, what="the login window")
        wait_for(lambda: self.display.xdotool("getactivewindow") == window, what="the login window to be active")
        x, y, width, height = self.display.window_geometry(window)
        self.assertEqual((width, height), size)
        screen_width, screen_height = screen_size(self.display)
        self.assertLessEqual(abs(2 * x + width - screen_width), 1, "centred across")
        self.assertLessEqual(abs(2 * y + height - screen_height), 1, "centred down")
        return x, y, width, height

    def wait_hidden(self):
        wait_for(lambda: not self.program.window_ids("登录"), what="the login window to hide")


class SignInTest(LoginTestCase):
    def test_sign_in_hides_the_window_and_shares_the_cookies(self):
        self.assertIsNone(self.login_window(), "hidden before any login")
        since = len(traces(self.program.output()))
        self.login(800, 600, "location.origin + '/login'", "login-done")
        x, y, width, height = self.assert_shown_centred((800, 600))

        results = wait_login_results(self.sim, 4)
        self.assertEqual(results, ["", BLANK_SOURCE, "", served_page(self.sim, "/login")])
        self.assertEqual(traces(self.program.output())[since:],
                         ["OnBeforeBrowse start", "about:blank", "ChromeLoginHandle::OnLoadEnd",
                          "OnBeforeBrowse start", self.sim.url("/login"), "ChromeLoginHandle::OnLoadEnd"])
        self.assertIsNotNone(self.login_window(), "no address so far holds the mark")

        # The user signs in: the sign-in button covers the whole login page.
        self.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
        self.wait_hidden()
        results = wait_login_results(self.sim, 6)

        log = self.sim.log()
        submit = [r for r in log if r["path"] == "/login/submit"]
        done = [r for r in log if r["path"] == "/login/done?state=login-done"]
        self.assertEqual([(r["method"], r["cookies"]) for r in submit], [("POST", "")])
        self.assertEqual(len(done), 1)
        self.assertEqual(cookie_names(done[0]["cookies"]), ["tb_remember", "tb_session"])
        self.assertEqual(results[4:], ["", served_page(self.sim, "/login/done?state=login-done", done[0]["cookies"])])
        output = self.program.output()
        self.assertIn("地址::%s" % self.sim.url("/login/done?state=login-done"), output)
        self.assertEqual(output.count("str   =   ChromeLoginHandle::OnLoadEnd\n "), 3)

        # Both browsers send the cookies from now on.
        self.sim.run("fetch('/echo?from=main'); 0")
        from_main = wait_for(lambda: [r for r in self.sim.log() if r["path"] == "/echo?from=main"],
                             what="the main browser's request")
        self.assertEqual(from_main[0]["cookies"], done[0]["cookies"])

        # The next login shows the same window again at its new size.
        self.login(640, 480, "location.origin + '/echo?from=login'", "login-done")
        self.assert_shown_centred((640, 480))
        from_login = wait_for(lambda: [r for r in self.sim.log() if r["path"] == "/echo?from=login"],
                              what="the login browser's request")
        self.assertEqual(from_login[0]["cookies"], done[0]["cookies"])
        wait_login_results(self.sim, 10)
        self.assertIsNotNone(self.login_window())

    def test_address_and_mark_keep_their_chinese_characters(self):
        self.login(600, 400, "location.origin + '/login/done?state=登录成功'", "成功")
        path = "/login/done?state=" + urllib.parse.quote("登录成功")
        wait_for(lambda: [r for r in self.sim.log() if r["path"] == path], what="the address as written")
        wait_login_results(self.sim, 4)
        self.wait_hidden()

    def test_empty_mark_is_in_every_address(self):
        self.login(700, 500, "location.origin + '/login'", "")
        self.wait_hidden()
        results = wait_login_results(self.sim, 4)
        self.assertEqual(results[3], served_page(self.sim, "/login"))
        self.assertIsNone(self.login_window())


class LoadReportsTest(LoginTestCase):
    def test_every_frame_gives_a_pair(self):
        cases = [("same", self.sim.url("/frames/child?name=same")),
                 ("cross", "http://localhost:%d/frames/child?name=cross" % self.sim.port)]
        for kind, child in cases:
            with self.subTest(kind):
                before = len(login_results(self.sim))
                self.login(800, 600, "location.origin + '/frames/%s'" % kind, "never-there")
                results = wait_login_results(self.sim, before + 6)[before:]
                self.assertEqual(len(results), 6, "blank page, sub-frame and main frame")
                self.assertEqual(results[:2], ["", BLANK_SOURCE])
                self.assertEqual(results.count(""), 3)
                self.assertEqual(sorted(r for r in results[2:] if r),
                                 sorted([served_page(self.sim, child), served_page(self.sim, "/frames/" + kind)]))
                output = self.program.output()
                self.assertIn("地址::" + child, output)
                self.assertIn("地址::" + self.sim.url("/frames/" + kind), output)

    def test_a_sandboxed_frame_gives_its_pair_and_meets_the_mark(self):
        # Without allow-modals the frame's prompts are ignored; without
        # allow-scripts its own scripts do not run either.
        cases = [("allow-scripts", 0, ""), ("", 0, ""), ("allow-scripts allow-same-origin", 0, ""),
                 ("allow-scripts", 3000, ""), ("allow-scripts", 0, "1")]
        for allow, kilobytes, whole in cases:
            with self.subTest(allow=allow, kilobytes=kilobytes, whole=whole):
                query = urllib.parse.urlencode({"allow": allow, "kb": kilobytes, "whole": whole})
                child = "/frames/child?" + urllib.parse.urlencode({"name": "sandboxed", "kb": kilobytes})
                before = len(login_results(self.sim))
                self.login(800, 600, "location.origin + '/frames/sandboxed?%s'" % query, "never-there")
                results = wait_login_results(self.sim, before + 6)[before:]
                self.assertEqual(results[:2], ["", BLANK_SOURCE])
                self.assertEqual(results.count(""), 3)
                self.assertEqual(sorted(r for r in results[2:] if r),
                                 sorted([served_page(self.sim, child),
                                         served_page(self.sim, "/frames/sandboxed?" + query)]))
                self.program.wait_output("地址::" + self.sim.url(child))
        self.login(800, 600, "location.origin + '/frames/sandboxed'", "name=sandboxed")
        self.wait_hidden()

    def test_failed_loads(self):
        with self.subTest("unresolvable host: the error page under the failed address"):
            address = "http://login.marketplace.invalid/login"
            self.login(800, 600, repr(address), "never-there")
            results = wait_login_result(self.sim, lambda s: "Failed to load URL" in s, "the error page")
            page = [s for s in results if "Failed to load URL" in s][0]
            self.assertRegex(page, r'^<html><head></head><body bgcolor="white"><h2>Failed to load URL '
                             + re.escape(address) + r' with error \S.* \(-105\)\.</h2></body></html>$')
            self.program.wait_output("地址::" + address)
        with self.subTest("404 with a body: the body, not the error page"):
            body = served_page(self.sim, "/login/gone")
            self.login(800, 600, "location.origin + '/login/gone'", "never-there")
            wait_login_result(self.sim, lambda s: s == body, "the 404 page")
        # The login browser's client writes no line at load errors.
        self.assertNotIn("OnLoadError Start", self.program.output())

    def test_pop_ups_load_in_place(self):
        target = served_page(self.sim, "/popups/target")
        for number, way in enumerate(POPUP_WAYS, 1):
            with self.subTest(way):
                since = len(self.sim.log())
                before = len(login_results(self.sim))
                to = urllib.parse.quote("/popups/target?way=" + way)
                self.login(800, 600, "location.origin + '/popups?how=%s&to=%s'" % (way, to), "never-there")
                wait_for(lambda: [r for r in self.sim.log(since) if r["path"].startswith("/popups/target")],
                         what="the pop-up's address to load")
                wait_login_result(self.sim, lambda s: s == target, "the pop-up's page", since=before)
                self.assertEqual(self.program.output().count("str   =   OnBeforePopup START\n "), number)
        self.assertNotIn("OnBeforePopup END", self.program.output())
        self.assertEqual(len(self.program.window_ids("登录")), 1)


if __name__ == "__main__":
    unittest.main()
