"""The browser clients on the real engine: the main browser's traces, pop-ups,
context menu, downloads, load errors and closing, beside the login browser's."""

import os
import unittest

from harness import ProgramTestCase, wait_for
from login_results import traces, visible_windows, wait_login_results

DOWNLOAD_NAME = "quillon-orders.csv"
DOWNLOAD_MARKER = b"quillon-download-7f3a"


class MainBrowserTest(ProgramTestCase):
    def lines(self):
        return traces(self.program.output())

    def test_each_frame_traces_its_load_start_and_end(self):
        child = "http://localhost:%d/frames/child?name=cross" % self.sim.port
        frame = self.sim.url("/frames/cross")
        since = len(self.lines())
        self.sim.run("var f = document.createElement('iframe'); f.src = '/frames/cross';"
                     "document.body.appendChild(f); 0")
        wait_for(lambda: self.lines()[since:].count(frame) == 2, what="the frame's load end")
        self.assertEqual(self.lines()[since:],
                         ["OnBeforeBrowse start", frame, "OnBeforeBrowse start", child, child, frame])

    def test_pop_up_loads_in_place(self):
        self.sim.run("window.open(location.origin + '/app/?channel=popped', 'pop', 'width=300,height=200'); 0")
        self.assertEqual(self.sim.value("location.search", channel="popped", timeout=60), "?channel=popped")
        self.assertEqual(self.sim.value("typeof cef.test.Login", channel="popped"), "function",
                         "still the app page in the main browser")
        self.assertIn("str   =   OnBeforePopup START\n ", self.program.output())
        self.assertNotIn("OnBeforePopup END", self.program.output())

    def test_a_script_opening_hundreds_of_pop_ups_leaves_the_page_answering(self):
        self.sim.run("for (var i = 0; i < 500; ++i) window.open(location.origin + '/app/?channel=popped'); 0")
        self.program.wait_output("str   =   OnBeforePopup: more than 20 pop-ups in 10 s, the rest dropped\n ")
        self.assertEqual(self.sim.value("location.search", channel="popped"), "?channel=popped")
        self.assertEqual(self.sim.value("cef.test.WindowShow()", channel="popped"), 1)
        self.assertEqual(self.program.output().count("OnBeforePopup: more than"), 1)
        # The document asks the browser once more than it loads; it drops the rest itself.
        self.assertEqual(self.program.output().count("OnBeforePopup START"), 21)

    def test_download_saves_nothing(self):
        # In the main browser, and in the login browser, which has no handler of the program's.
        self.sim.run("var a = document.createElement('a'); a.href = '/download'; document.body.appendChild(a);"
                     "a.click(); 0")
        self.program.wait_output("str   =   OnBeforeDownload start\n ")
        self.sim.run("cef.test.Login(400, 300, location.origin + '/download', '')")
        wait_for(lambda: len([r for r in self.sim.log() if r["path"] == "/download"]) == 2,
                 what="both downloads to be asked for")
        wait_login_results(self.sim, 2)
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1, "the app page is still there")
        self.assertEqual(self.program.output().count("OnBeforeDownload start"), 1)

        downloads = os.path.join(self.program.home, "Downloads")
        self.assertFalse(os.path.exists(downloads) and os.listdir(downloads))
        for directory, _, files in os.walk(self.program.home):
            for name in files:
                path = os.path.join(directory, name)
                self.assertFalse(name.startswith(DOWNLOAD_NAME.split(".")[0]), path)
                if os.path.isfile(path) and not os.path.islink(path):
                    with open(path, "rb") as f:
                        self.assertNotIn(DOWNLOAD_MARKER, f.read(), path)

    def test_load_error_shows_the_error_page_under_the_failed_address(self):
        address = "http://shop.marketplace.invalid/"
        self.sim.run("location.href = %r; 0" % address)
        # The failed load, then the error page's own load under the failed address.
        self.program.wait_output("str   =   OnLoadError Start\n ")
        wait_for(lambda: self.lines().count(address) == 3, what="the error page's load end")
        lines = self.lines()
        self.assertEqual(lines[lines.index("OnLoadError Start") - 2:],
                         ["OnBeforeBrowse start", address, "OnLoadError Start", "OnBeforeBrowse start", address,
                          address])

    def test_page_closing_its_window_ends_the_program(self):
        self.sim.run("setTimeout(function () { window.close(); }, 0); 0")
        self.program.wait_exit()


class ContextMenuTest(ProgramTestCase):
    window_manager = True

    def right_click_centre(self, window):
        x, y, width, height = self.display.window_geometry(window)
        point = (x + width // 2, y + height // 2)
        self.display.xdotool("mousemove", str(point[0]), str(point[1]), "click", "3")
        return point

    def windows_at(self, windows, point):
        return [w for w in windows if self.display.window_geometry(w)[:2] == point]

    def test_main_browser_shows_no_menu_but_the_login_browser_shows_the_engines(self):
        main = self.program.window_ids("Quillon")[0]
        before = visible_windows(self.display)
        main_point = self.right_click_centre(main)
        self.program.wait_output("str   =   OnBeforeContextMenu start\n ")

        self.sim.run("cef.test.Login(500, 400, location.origin + '/login/gone', 'never-there')")
        wait_login_results(self.sim, 4)
        login = self.program.window_ids("登录")[0]
        shown = visible_windows(self.display)
        login_point = self.right_click_centre(login)
        menus = wait_for(lambda: self.windows_at(visible_windows(self.display) - shown, login_point),
                         what="the login browser's context menu")
        self.assertEqual(len(menus), 1)
        # Windows map in the order asked for: a menu of the main browser would be there by now.
        self.assertEqual(self.windows_at(shown - before, main_point), [])
        self.assertEqual(self.program.output().count("OnBeforeContextMenu start"), 1)
        self.display.xdotool("key", "Escape")


if __name__ == "__main__":
    unittest.main()
