"""What a Linux desktop does to the program: the session's signals, and a
standard output that is closed or never read."""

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


if __name__ == "__main__":
    unittest.main()
