"""What a Linux desktop does to the program: the session's signals, a standard
output that is closed or never read, and a page asking for a login window far
larger than the screen."""

import fcntl
import os
import re
import signal
import subprocess
import unittest

from harness import Display, Program, Simulator, wait_for

LOGIN = "登录"
WINDOW_SHOW_TRACE = b"ClientV8ExtensionHandler   =   WindowShow\n "


def cookie(header, name):
    """The value of cookie `name` in a Cookie header; None when it is not there."""
    for part in header.split(";"):
        key, _, value = part.strip().partition("=")
        if key == name:
            return value
    return None


class DesktopTestCase(unittest.TestCase):
    """A display with a window manager and the simulator; each test starts its
    programs, each on an app page of its own channel."""

    def setUp(self):
        self.display = Display(window_manager=True)
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)

    def start(self, channel, program_class=Program, home=None):
        program = program_class(self.display, self.sim.url("/app/?channel=" + channel), home=home)
        self.addCleanup(program.stop)
        program.start()
        self.assertEqual(self.sim.value("1 + 1", channel=channel), 2)
        return program


class SignalTest(DesktopTestCase):
    # (signal, whom it reaches): `kill` and a service manager reach the
    # program; a terminal's Ctrl+C and hang-up reach its whole process group,
    # the engine's helper processes included.
    CASES = [(signal.SIGTERM, "program"), (signal.SIGHUP, "group"), (signal.SIGINT, "group")]

    def send(self, program, signal_number, whom):
        if whom == "group":
            os.killpg(program.process.pid, signal_number)
        else:
            os.kill(program.process.pid, signal_number)

    def sign_in(self, program, channel):
        """Signs in through the marketplace's login page; returns the value of
        the persistent cookie it set, once a request has carried it."""
        since = len(self.sim.log())
        self.sim.run("cef.test.Login(800, 600, location.origin + '/login', 'login-done')", channel=channel)
        window = wait_for(lambda: program.window_ids(LOGIN), what="the login window")[0]
        program.wait_output("地址::" + self.sim.url("/login"))
        x, y, width, height = self.display.window_geometry(window)
        done_path = "/login/done?state=login-done"

        def signed_in():
            # The sign-in button covers the whole login page; a click that
            # lands before the page is painted goes unseen.
            self.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
            try:
                return wait_for(lambda: [r for r in self.sim.log(since) if r["path"] == done_path],
                                timeout=5, what="the signed-in page")
            except AssertionError:
                return None
        done = wait_for(signed_in, what="the sign-in")[-1]
        remember = cookie(done["cookies"], "tb_remember")
        self.assertTrue(remember, done["cookies"])
        return remember

    def test_each_signal_closes_like_the_close_button_and_the_login_outlives_it(self):
        for signal_number, whom in self.CASES:
            name = signal.Signals(signal_number).name
            with self.subTest(name):
                program = self.start(name + "-before")
                remember = self.sign_in(program, name + "-before")

                # At once after the cookie was set: the engine has had no time
                # of its own to write it.
                self.send(program, signal_number, whom)
                wait_for(lambda: program.process.poll() is not None
                         or "Quillon: %s, closing." % name in program.output(), what="the program to close")

                # The same signal again and again while the program closes.
                def closed():
                    if program.process.poll() is None:
                        self.send(program, signal_number, whom)
                    return program.process.poll() is not None
                wait_for(closed, interval=0.01, what="the program to close")
                self.assertEqual(program.process.returncode, 0, program.output()[-2000:])

                since = len(self.sim.log())
                again = self.start(name + "-after", home=program.home)
                self.sim.run("fetch('/echo?after-%s'); 0" % name, channel=name + "-after")
                request = wait_for(lambda: [r for r in self.sim.log(since) if r["path"] == "/echo?after-" + name],
                                   what="the request after the restart")[0]
                self.assertEqual(cookie(request["cookies"], "tb_remember"), remember)
                again.stop()


class PipedProgram(Program):
    """The program with its standard output a pipe: one the test reads
    (process.stdout), or the write end it is given. output() is its standard
    error."""

    def start(self, stdout=subprocess.PIPE):
        self.output_file = open(self.output_path, "wb")
        self.process = subprocess.Popen([self.executable, *self.extra_args], env=self.env,
                                        stdout=stdout, stderr=self.output_file, start_new_session=True)
        if stdout != subprocess.PIPE:
            os.close(stdout)
        return self

    def stop(self):
        super().stop()
        if self.process.stdout:
            self.process.stdout.close()


class StandardOutputTest(DesktopTestCase):
    def test_a_reader_that_has_gone_costs_traces_not_the_program(self):
        # As "Quillon | true" and "Quillon | head -1" do: the reader goes
        # before the first trace, or after the first line.
        for channel in ("gone-before-the-first-trace", "gone-after-the-first-line"):
            with self.subTest(channel):
                program = PipedProgram(self.display, self.sim.url("/app/?channel=" + channel))
                self.addCleanup(program.stop)
                if channel == "gone-before-the-first-trace":
                    read_end, write_end = os.pipe()
                    os.close(read_end)
                    program.start(stdout=write_end)
                else:
                    program.start()
                    self.assertTrue(program.process.stdout.readline())
                    program.process.stdout.close()

                # Every call traces a line into the closed pipe.
                for _ in range(3):
                    self.assertEqual(self.sim.value("cef.test.WindowShow()", channel=channel), 1)
                self.assertIsNone(program.process.poll())
                os.kill(program.process.pid, signal.SIGTERM)
                self.assertEqual(program.wait_exit(), 0)

    def test_a_reader_that_takes_nothing_never_holds_the_page_up(self):
        program = self.start("unread", PipedProgram)
        pipe = program.process.stdout.fileno()
        capacity = fcntl.fcntl(pipe, fcntl.F_GETPIPE_SZ)
        calls = 8 * capacity // len(WINDOW_SHOW_TRACE)

        # Each call traces a line; all of them together are many pipes full.
        total = self.sim.value("var n = 0; for (var i = 0; i < %d; ++i) n += cef.test.WindowShow(); n" % calls,
                               channel="unread", timeout=120)
        self.assertEqual(total, calls)
        self.assertIsNone(program.process.poll())

        # The reader comes back: traces flow again.
        os.set_blocking(pipe, False)
        received = bytearray()

        def read_all():
            while True:
                try:
                    chunk = os.read(pipe, 65536)
                except BlockingIOError:
                    return
                if not chunk:
                    return
                received.extend(chunk)

        read_all()
        burst = received.count(WINDOW_SHOW_TRACE)
        self.assertLess(burst, calls, "the pipe and the program's backlog overflowed")

        def traced_again():
            self.assertEqual(self.sim.value("cef.test.WindowShow()", channel="unread"), 1)
            read_all()
            return received.count(WINDOW_SHOW_TRACE) > burst
        wait_for(traced_again, what="a new trace line")

        # Lines were dropped whole: from the first call on, the output is whole
        # trace lines only, the app page's load lines among them.
        load_line = re.escape(("str   =   %s\n " % self.sim.url("/app/?channel=unread")).encode())
        whole_lines = re.compile(b"\\A(?:" + re.escape(WINDOW_SHOW_TRACE) + b"|" + load_line + b")*\\Z")
        self.assertRegex(bytes(received[received.index(WINDOW_SHOW_TRACE):]), whole_lines)


class OversizedLoginTest(DesktopTestCase):
    # Sizes the page asks for. One of zero or less leaves the window unmapped,
    # as it always has.
    CASES = [(2147483647, 2147483647), (10000, 10000), (10000, 300), (300, 10000), (640, 480), (0, 0), (-5, -7)]
    # The old program grew without bound on the largest size: keep it within
    # some gigabytes of where it starts.
    ADDRESS_SPACE_HEADROOM = 4 << 30

    def work_area(self):
        text = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=self.display.env(), capture_output=True,
                              text=True).stdout
        return tuple(int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])[:4])

    def limit_address_space(self, program):
        # Only the program's own process: the engine's page processes reserve
        # tens of gigabytes of address space they never use.
        with open("/proc/%d/status" % program.process.pid) as f:
            size_kb = int(re.search(r"^VmSize:\s+(\d+) kB", f.read(), re.M).group(1))
        subprocess.run(["prlimit", "--pid", str(program.process.pid),
                        "--as=%d" % (size_kb * 1024 + self.ADDRESS_SPACE_HEADROOM)], check=True)

    def test_the_login_window_fits_the_screen_and_the_program_stays_responsive(self):
        program = self.start("main")
        self.limit_address_space(program)
        left, top, area_width, area_height = self.work_area()
        for number, (width, height) in enumerate(self.CASES):
            with self.subTest(size=(width, height)):
                self.assertIsNone(program.process.poll(), "the program has ended")
                since = len(self.sim.log())
                self.sim.run("cef.test.Login(%d, %d, location.origin + '/login?case=%d', 'never-there')"
                             % (width, height, number))
                wait_for(lambda: [r for r in self.sim.log(since) if r["path"] == "/login?case=%d" % number],
                         what="the login address")
                self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)
                if width <= 0 or height <= 0:
                    self.assertEqual(program.window_ids(LOGIN), [])
                    continue

                fitted = (min(width, area_width), min(height, area_height))
                expected = (left + (area_width - fitted[0]) // 2, top + (area_height - fitted[1]) // 2) + fitted
                window = wait_for(lambda: program.window_ids(LOGIN), what="the login window")[0]
                wait_for(lambda: self.display.window_geometry(window) == expected,
                         what="the login window at %r" % (expected,))

                # Its strip's button, at the window's top right, hides it again.
                def hidden():
                    self.display.xdotool("mousemove", str(expected[0] + fitted[0] - 22), str(expected[1] + 11),
                                         "click", "1")
                    try:
                        return wait_for(lambda: not program.window_ids(LOGIN), timeout=5, what="the window to hide")
                    except AssertionError:
                        return False
                wait_for(hidden, what="the login window to hide")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
