"""What a Linux desktop does to the program: the session's signals."""

import os
import signal
import unittest

from harness import Display, Program, Simulator, wait_for

LOGIN = "登录"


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


if __name__ == "__main__":
    unittest.main()
