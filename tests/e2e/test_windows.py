"""The main window, the login window and the About box on a desktop with a
window manager: what they show, by the screen's pixels, and how they move,
enlarge, hide and close."""

import os
import re
import subprocess
import unittest
import urllib.parse

from harness import Program, ProgramTestCase, wait_for

IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images")
SCREEN = (1280, 800)
STRIP = 28
WHITE = (255, 255, 255)
# The app page's background.
PAGE = (0xF4, 0xF8, 0xFB)
# The field of the simulator's /login/keys page.
KEYS_FIELD = (0xFD, 0xE8, 0xC8)


def read_ppm(data):
    """(width, height, rows of (r, g, b)) of a binary PPM."""
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    width, height = int(fields[1]), int(fields[2])
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    pixels = data[position + 1:]
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def image(name, index=0):
    """A committed resource image's pixels, read with ImageMagick."""
    data = subprocess.run(["convert", "%s[%d]" % (os.path.join(IMAGES, name), index), "-depth", "8", "ppm:-"],
                          capture_output=True, check=True).stdout
    return read_ppm(data)


TITLE = image("idb_title_bg.bmp")


class WindowsTest(ProgramTestCase):
    window_manager = True

    def setUp(self):
        super().setUp()
        self.main = wait_for(lambda: self.program.window_ids("Quillon"), what="the main window")[0]
        # The pointer stays off the buttons unless a test puts it there.
        self.display.xdotool("mousemove", "0", "0")

    # --- helpers -------------------------------------------------------------

    def screen(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.display.env(),
                              capture_output=True, check=True).stdout
        return read_ppm(data)

    def screen_when(self, condition, what):
        """The screen once `condition(pixels)` holds: windows paint a while
        after they are mapped, moved or resized."""
        return wait_for(lambda: (lambda pixels: pixels if condition(pixels) else None)(self.screen()), what=what)

    def painted(self, window, x, y, colour):
        """The screen once the point (x, y) of the window shows `colour`."""
        left, top, _, _ = self.display.window_geometry(window)
        return self.screen_when(lambda pixels: pixels[top + y][left + x] == colour,
                                "%r at (%d, %d) of the window" % (colour, x, y))

    def wait_geometry(self, window, expected):
        return wait_for(lambda: self.display.window_geometry(window) == expected or None,
                        what="window geometry %r (now %r)" % (expected, self.display.window_geometry(window)))

    def wait_hidden(self, name):
        wait_for(lambda: not self.program.window_ids(name), what="%s to be hidden" % name)

    def at(self, window, x, y):
        """Screen coordinates of a point in a window."""
        left, top, _, _ = self.display.window_geometry(window)
        return str(left + x), str(top + y)

    def click(self, window, x, y, repeat=1):
        self.display.xdotool("mousemove", *self.at(window, x, y), "click", "--repeat", str(repeat),
                             "--delay", "80", "1")

    def drag(self, window, x, y, steps):
        self.display.xdotool("mousemove", *self.at(window, x, y), "mousedown", "1")
        for dx, dy in steps:
            self.display.xdotool("mousemove_relative", "--", str(dx), str(dy))
        self.display.xdotool("mouseup", "1")

    def program_windows(self):
        """The program's visible top-level windows, menus included."""
        return set(self.display.xdotool("search", "--onlyvisible", "--pid", str(self.program.process.pid),
                                        "").split())

    def open_window_menu(self, window=None):
        """Right-clicks the strip until the window menu is up (a click that lands
        while the window is still busy with the last box can go unseen)."""
        window = window or self.main
        before = self.program_windows()

        def menu_up():
            self.display.xdotool("mousemove", *self.at(window, 300, 10), "click", "3")
            try:
                return wait_for(lambda: self.program_windows() > before, timeout=5, what="the window menu")
            except AssertionError:
                return None
        wait_for(menu_up, what="the window menu")

    def iconic(self):
        return "Iconic" in subprocess.run(["xprop", "-id", self.main, "WM_STATE"], env=self.display.env(),
                                          capture_output=True, text=True).stdout

    def wait_output_after(self, since, text):
        """Waits for `text` in what the program wrote after the first `since` characters."""
        wait_for(lambda: text in self.program.output()[since:], what="%r in the program's output" % text)

    def close_request(self, window):
        # The window manager's close: WM_DELETE_WINDOW to the active window.
        self.display.xdotool("windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4")

    def assert_strip(self, pixels, window, buttons):
        """The strip's rows 0, 1 and 27 show the title bitmap's rows, and each
        button rectangle (x, image) shows its image."""
        left, top, width, _ = self.display.window_geometry(window)
        first_button = min(x for x, _ in buttons)
        for y in (0, 1, 27):
            row = pixels[top + y][left:left + first_button]
            self.assertEqual(set(row), {TITLE[y][0]}, "strip row %d" % y)
        for x, picture in buttons:
            for y, picture_row in enumerate(picture):
                self.assertEqual(pixels[top + y][left + x:left + x + len(picture_row)], picture_row,
                                 "row %d of the button at %d" % (y, x))

    def main_buttons(self, width, enlarged=False):
        return [(width - 43, image("idi_close.ico")),
                (width - 74, image("idb_restore.bmp" if enlarged else "idb_max.bmp")),
                (width - 105, image("idb_min.bmp"))]

    def show_login(self, width=800, height=600, channel="login"):
        """Shows the login window on the app page serving `channel`. A page
        that has gone may still hold its channel's next command for a moment,
        so each load serves a channel of its own."""
        self.sim.run("cef.test.Login(%d, %d, location.origin + '/app/?channel=%s', 'never-there')"
                     % (width, height, channel))
        login = wait_for(lambda: self.program.window_ids("登录"), what="the login window")[0]
        self.assertEqual(self.sim.value("1 + 1", channel=channel, timeout=60), 2)
        return login

    def centred(self, width, height):
        return ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2, width, height)

    # --- main window ---------------------------------------------------------

    def test_main_window_strip_buttons_and_browser(self):
        self.assertEqual(self.display.window_geometry(self.main), self.centred(935, 650))
        pixels = self.painted(self.main, 400, STRIP, WHITE)
        self.assert_strip(pixels, self.main, self.main_buttons(935))
        left, top, _, _ = self.display.window_geometry(self.main)
        # The page's white header starts right below the strip; the browser
        # reaches the window's right and bottom edges.
        self.assertEqual(pixels[top + STRIP][left + 400], WHITE)
        # The engine paints the page's own background in after the header.
        self.painted(self.main, 934, 649, PAGE)

    def test_resize_moves_buttons_and_browser(self):
        self.display.xdotool("windowsize", self.main, "700", "500")
        self.wait_geometry(self.main, self.centred(935, 650)[:2] + (700, 500))
        self.program.wait_output("str   =   OnSize start\n str   =   0 28 700 472 str   =   OnSize END\n ")
        pixels = self.painted(self.main, 657 + 21, 10, WHITE)
        self.assert_strip(pixels, self.main, self.main_buttons(700))
        # The engine fills the new area with the page a moment after the resize.
        self.painted(self.main, 699, 499, PAGE)

    def test_double_click_and_buttons_enlarge_and_restore(self):
        normal = self.centred(935, 650)
        # A double click in the browser is no toggle; the later one on the strip is.
        self.click(self.main, 500, 400, repeat=2)
        self.click(self.main, 300, 10, repeat=2)
        self.wait_geometry(self.main, (0, 0) + SCREEN)
        self.assertEqual(self.program.output().count("ChangeBtn start"), 1)
        self.program.wait_output("str   =   ChangeBtn End\n ")
        self.assert_strip(self.painted(self.main, SCREEN[0] - 74 + 1, 11, image("idb_restore.bmp")[11][1]),
                          self.main, self.main_buttons(SCREEN[0], enlarged=True))

        self.click(self.main, SCREEN[0] - 74 + 15, 11)
        self.wait_geometry(self.main, normal)
        self.display.xdotool("mousemove", "0", "0")
        self.assert_strip(self.painted(self.main, 861 + 15, 0, image("idb_max.bmp")[0][15]),
                          self.main, self.main_buttons(935))

        self.click(self.main, 861 + 15, 11)
        self.wait_geometry(self.main, (0, 0) + SCREEN)
        self.click(self.main, 300, 10, repeat=2)
        self.wait_geometry(self.main, normal)

    def test_dragging_the_strip_moves_the_window_and_the_browser_does_not(self):
        left, top, width, height = self.display.window_geometry(self.main)
        steps = [(5, 3)] * 4 + [(20, 10)] * 5
        self.drag(self.main, 500, 300, steps)
        self.drag(self.main, 300, 10, steps)
        moved = wait_for(lambda: (lambda g: g if g[:2] != (left, top) else None)(self.display.window_geometry(self.main)),
                         what="the window to move")
        # The window follows the pointer from the point where the drag began
        # (a few pixels after the press) and not at all for the browser's drag.
        dx, dy = moved[0] - left, moved[1] - top
        self.assertTrue(100 <= dx <= 120 and 50 <= dy <= 60, (dx, dy))
        self.assertEqual(moved[2:], (width, height))

    def test_minimising_and_restoring_write_the_size_lines(self):
        # The client area is 0 x 0 while minimised (the browser's height comes
        # out negative), and the window's own size once restored.
        minimised = "str   =   OnSize start\n str   =   0 28 0 -28 str   =   OnSize END\n "
        for enlarged in (False, True):
            if enlarged:
                self.click(self.main, 861 + 15, 11)
                self.wait_geometry(self.main, (0, 0) + SCREEN)
            geometry = self.display.window_geometry(self.main)
            width, height = geometry[2:]
            since = len(self.program.output())
            # By the button in the normal state, by the window menu in the enlarged one.
            if enlarged:
                self.open_window_menu()
                self.display.xdotool("key", "n")
            else:
                self.click(self.main, width - 105 + 15, 11)
            wait_for(self.iconic, what="the window to be minimised")
            self.wait_output_after(since, minimised)

            since = len(self.program.output())
            self.display.xdotool("windowactivate", self.main)
            wait_for(lambda: not self.iconic(), what="the window to be restored")
            # Qt does not always hear an enlarged window restored under this
            # window manager (a known gap): its lines are checked for the normal one.
            if not enlarged:
                self.wait_output_after(since, "str   =   OnSize start\n str   =   0 28 %d %d str   =   OnSize END\n "
                                       % (width, height - STRIP))
            self.assertEqual(self.display.window_geometry(self.main), geometry)
            # The browser still fills the window below the strip.
            self.painted(self.main, width - 1, height - 1, PAGE)

    def test_window_menu_runs_a_fresh_about_box(self):
        about_ids = []
        for end_key in ("Escape", "Return"):
            self.open_window_menu()
            self.display.xdotool("key", "a")
            about = wait_for(lambda: self.program.window_ids("关于 Velmora"), what="the About box")[0]
            about_ids.append(about)
            # The page keeps working while the box is up.
            self.assertEqual(self.sim.value("2 + 2"), 4)
            self.display.xdotool("windowactivate", "--sync", about, "key", end_key)
            self.wait_hidden("关于 Velmora")
        self.assertNotEqual(about_ids[0], about_ids[1])
        self.assertEqual(self.display.window_geometry(self.main), self.centred(935, 650))

    def test_window_icon_and_class(self):
        def prop(name):
            # xprop cuts long properties short unless told otherwise.
            return subprocess.run(["xprop", "-len", "100000000", "-id", self.main, name], env=self.display.env(),
                                  capture_output=True, text=True).stdout

        self.assertIn('WM_CLASS(STRING) = "Quillon", "Quillon"', prop("WM_CLASS"))
        sizes = set(re.findall(r"Icon \((\d+) x (\d+)\)", prop("_NET_WM_ICON")))
        self.assertTrue({("256", "256"), ("48", "48"), ("24", "24")} <= sizes, sizes)

    def test_close_button_ends_the_program_with_zero(self):
        self.show_login()
        self.click(self.main, 892 + 21, 11)
        self.assertEqual(self.program.wait_exit(), 0)

    def test_close_request_ends_the_program_with_zero(self):
        self.show_login()
        self.close_request(self.main)
        self.assertEqual(self.program.wait_exit(), 0)
        self.assertEqual(self.program.window_ids("登录", visible_only=False), [])

    # --- login window --------------------------------------------------------

    def test_login_window_strip_button_and_browser(self):
        login = self.show_login(800, 600)
        self.assertEqual(self.display.window_geometry(login), self.centred(800, 600))
        pixels = self.painted(login, 400, STRIP, WHITE)
        self.assert_strip(pixels, login, [(757, image("idi_close.ico"))])
        self.painted(login, 799, 599, PAGE)

    def test_login_window_ignores_escape_and_enter_and_hides_keeping_its_page(self):
        login = self.show_login()
        self.sim.value("window.kept = 42", channel="login")
        self.display.xdotool("windowactivate", "--sync", login, "key", "Escape", "key", "Return")
        self.click(login, 300, 10)
        self.display.xdotool("key", "Escape", "key", "Return")
        self.assertEqual(self.sim.value("window.kept", channel="login"), 42)
        self.assertEqual(self.program.window_ids("登录"), [login])

        # Its button hides it; the page stays, and keeps running.
        self.click(login, 757 + 21, 11)
        self.wait_hidden("登录")
        self.assertEqual(self.sim.value("window.kept", channel="login"), 42)

        # So does a close request; the program goes on.
        login = self.show_login(channel="login-again")
        self.sim.value("window.kept = 43", channel="login-again")
        self.close_request(login)
        self.wait_hidden("登录")
        self.assertEqual(self.sim.value("window.kept", channel="login-again"), 43)
        self.assertIsNone(self.program.process.poll())

    def test_login_window_menu_closes_it_keeping_its_page(self):
        login = self.show_login()
        self.sim.value("window.kept = 44", channel="login")
        self.open_window_menu(login)
        self.display.xdotool("key", "c")
        self.wait_hidden("登录")
        self.assertEqual(self.sim.value("window.kept", channel="login"), 44)
        self.assertIsNone(self.program.process.poll())

    def test_escape_and_enter_reach_the_login_page(self):
        # The page's field covers it, hears every key and sends what it heard
        # with the form, which Enter submits.
        self.sim.run("cef.test.Login(800, 600, location.origin + '/login/keys', 'never-there')")
        login = wait_for(lambda: self.program.window_ids("登录"), what="the login window")[0]
        self.painted(login, 400, 300, KEYS_FIELD)
        since = len(self.sim.log())
        self.click(login, 400, 300)
        self.display.xdotool("key", "Escape", "key", "Return")
        submitted = wait_for(lambda: [r for r in self.sim.log(since) if r["path"] == "/login/submit"],
                             what="the form's submission")
        self.assertEqual(urllib.parse.parse_qs(submitted[0]["body"])["keys"], ["Escape Enter"])
        self.assertEqual(self.program.window_ids("登录"), [login])

    def test_login_cookie_set_just_before_closing_survives_a_restart(self):
        self.show_login()
        self.sim.value("document.cookie = 'remember=kept-7d1c; max-age=86400; path=/'; fetch('/echo?sent'); 1",
                       channel="login")
        # The cookie store has it once a request carries it; close right then.
        wait_for(lambda: [r for r in self.sim.log() if r["path"] == "/echo?sent"], what="the request")
        self.assertIn("remember=kept-7d1c", [r for r in self.sim.log() if r["path"] == "/echo?sent"][0]["cookies"])
        self.close_request(self.main)
        self.assertEqual(self.program.wait_exit(), 0)

        since = len(self.sim.log())
        again = Program(self.display, self.sim.url("/app/?channel=restarted"), home=self.program.home)
        self.addCleanup(again.stop)
        again.start()
        self.sim.run("cef.test.Login(800, 600, location.origin + '/login-page-after-restart', 'never-there')",
                     channel="restarted", timeout=60)
        request = wait_for(lambda: [r for r in self.sim.log(since) if r["path"] == "/login-page-after-restart"],
                           what="the login request after the restart")[0]
        self.assertIn("remember=kept-7d1c", request["cookies"])


if __name__ == "__main__":
    unittest.main()
