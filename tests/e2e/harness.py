"""Shared pieces of the end-to-end tests: a virtual display, the marketplace
simulator, and the built program run in a directory of its own with a
config.ini that points at the simulator.

The app page (tests/sim/pages/app) runs scripts that a test queues with
Simulator.run(), and reports every call the program makes into it
(OnJsResult, OnLoginResult, OnHtmlError) as an event the test reads with
Simulator.events().
"""

import contextlib
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SIMULATOR = os.path.join(HERE, "..", "sim", "marketplace.py")
BINARY = os.environ.get("QUILLON_BINARY", os.path.join(HERE, "..", "..", "build", "Quillon"))
DEFAULT_TIMEOUT = 60


def wait_for(condition, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def read_file(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


class Display:
    """An Xvfb server of our own, optionally with a window manager."""

    def __init__(self, window_manager=False, size="1280x800x24"):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.window_manager = None
        if window_manager:
            wait_for(self._window_manager_running, what="the window manager")

    def _window_manager_running(self):
        # Started again should it die before it has taken the screen.
        if self.window_manager is None or self.window_manager.poll() is not None:
            self.window_manager = subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env(),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return self._has_window_manager()

    def _has_window_manager(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                                capture_output=True, text=True)
        return "window id" in result.stdout

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        return result.stdout.strip()

    def window_geometry(self, window):
        """(x, y, width, height) of a top-level window; None once it is gone."""
        text = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        if not all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")):
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def stop(self):
        for process in (self.window_manager, self.xvfb):
            if process:
                process.terminate()
                process.wait(timeout=10)


class Simulator:
    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="quillon-sim-")
        port_file = os.path.join(self.directory, "port")
        self.process = subprocess.Popen(["python3", SIMULATOR, "--port-file", port_file],
                                        stdout=subprocess.DEVNULL)
        self.port = int(wait_for(lambda: read_file(port_file), timeout=10, what="the simulator"))
        self.origin = "http://127.0.0.1:%d" % self.port

    def url(self, path):
        return self.origin + path

    def get_json(self, path):
        with urllib.request.urlopen(self.url(path), timeout=DEFAULT_TIMEOUT) as response:
            return json.loads(response.read().decode("utf-8"))

    def log(self, since=0):
        return self.get_json("/__log?since=%d" % since)

    def events(self, since=0):
        return self.get_json("/__events?since=%d" % since)

    def run(self, code, channel="main", timeout=DEFAULT_TIMEOUT):
        """Runs `code` in the app page of `channel` and returns its outcome:
        {'type': typeof value, 'value': value} or {'error': text}."""
        request = urllib.request.Request(
            self.url("/__command?channel=%s&timeout=%d" % (channel, timeout)), data=code.encode("utf-8"),
            method="POST")
        try:
            with urllib.request.urlopen(request, timeout=timeout + 5) as response:
                return json.loads(response.read().decode("utf-8"))
        except urllib.error.HTTPError as error:
            raise AssertionError("the page did not run %r: %s" % (code, error.read()))

    def value(self, code, channel="main", timeout=DEFAULT_TIMEOUT):
        outcome = self.run(code, channel, timeout)
        if "error" in outcome:
            raise AssertionError("%r threw %s" % (code, outcome["error"]))
        return outcome["value"]

    def wait_events(self, count, since=0, timeout=DEFAULT_TIMEOUT, kind="result"):
        def enough():
            events = [e for e in self.events(since) if e["kind"] == kind]
            return events if len(events) >= count else None
        return wait_for(enough, timeout, what="%d page events" % count)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        shutil.rmtree(self.directory, ignore_errors=True)


class Program:
    """The built program, run from a directory of its own (config.ini lives
    beside the executable) with its own data and runtime directories."""

    def __init__(self, display, start_url=None, home=None, extra_args=(), config_text=None, executable=None):
        """`executable`: a program to run where it is (an installed one)
        instead of the built one in a directory of its own."""
        self.display = display
        self.home = home or tempfile.mkdtemp(prefix="quillon-home-")
        self.directory = os.path.dirname(executable) if executable else os.path.join(self.home, "program")
        os.makedirs(self.directory, exist_ok=True)
        self.executable = executable or os.path.join(self.directory, "Quillon")
        if not os.path.exists(self.executable):
            try:
                os.link(BINARY, self.executable)
            except OSError:
                shutil.copy2(BINARY, self.executable)
        if config_text is None and start_url is not None:
            config_text = "[index]\nIP=%s\n" % start_url
        if config_text is not None:
            with open(os.path.join(self.directory, "config.ini"), "w") as f:
                f.write(config_text)
        self.env = display.env() if display else dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            # Never the machine's own /etc/xdg/quillon/config.ini.
            "XDG_CONFIG_DIRS": os.path.join(self.home, "config-dirs"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "QT_QPA_PLATFORM": "xcb" if display else "offscreen",
        })
        if os.geteuid() == 0:
            self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.extra_args = list(extra_args)
        self.process = None
        self.output_path = os.path.join(self.home, "stdout-%d.txt" % time.monotonic_ns())

    def start(self):
        self.output_path = os.path.join(self.home, "stdout-%d.txt" % time.monotonic_ns())
        self.output_file = open(self.output_path, "wb")
        self.process = subprocess.Popen([self.executable, *self.extra_args], env=self.env,
                                        stdout=self.output_file, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        return self

    def output(self):
        with open(self.output_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def wait_output(self, text, timeout=DEFAULT_TIMEOUT):
        return wait_for(lambda: text in self.output(), timeout, what="%r in the program's output" % text)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        return self.process.wait(timeout=timeout)

    def window_ids(self, name, visible_only=True):
        args = ["search"] + (["--onlyvisible"] if visible_only else []) + ["--name", "^%s$" % name]
        return [w for w in self.display.xdotool(*args).split() if w]

    def wait_window(self, name):
        """The visible window called `name` and its geometry, once it has both.
        (A window may be re-created while it is first shown.)"""
        def shown():
            for window in self.window_ids(name):
                geometry = self.display.window_geometry(window)
                if geometry:
                    return window, geometry
            return None
        return wait_for(shown, what="the window " + name)

    def stop(self):
        if self.process and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        if getattr(self, "output_file", None):
            self.output_file.close()


@contextlib.contextmanager
def program_on_app_page(display=None):
    """The simulator and the program showing its app page, ready for commands."""
    sim = Simulator()
    program = Program(display, sim.url("/app/"))
    try:
        program.start()
        sim.value("1", timeout=DEFAULT_TIMEOUT)
        yield sim, program
    finally:
        program.stop()
        sim.stop()


class ProgramOutputTestCase(unittest.TestCase):
    """A test case whose failures show the last output of its `program`."""

    def run(self, result=None):
        # Shows the program's last output under a test that failed.
        result = result or self.defaultTestResult()
        problems = len(result.failures) + len(result.errors)
        super().run(result)
        if len(result.failures) + len(result.errors) > problems and getattr(self, "program", None):
            print("--- program output ---\n" + self.program.output()[-4000:])
        return result


class ProgramTestCase(ProgramOutputTestCase):
    """Starts a display, the simulator and the program on the app page, and
    waits until the page serves commands."""

    window_manager = False
    start_path = "/app/"

    def setUp(self):
        self.display = Display(window_manager=self.window_manager)
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)
        self.program = Program(self.display, self.sim.url(self.start_path.format(port=self.sim.port)))
        self.addCleanup(self.program.stop)
        self.prepare(self.program)
        self.program.start()
        self.assertEqual(self.sim.value("1 + 1", timeout=60), 2)
        if self.start_path == ProgramTestCase.start_path:
            # The page serves commands before its load has ended; tests start
            # once the main browser has traced both its load start and end.
            line = "str   =   %s\n " % self.sim.url(self.start_path)
            wait_for(lambda: self.program.output().count(line) >= 2, what="the app page's load end")

    def prepare(self, program):
        """What a test case sets up around the program before it starts."""
