"""Inspecting the page: F12 in the main window opens the engine's developer
tools in a window of their own when config.ini asks for them, and the engine's
debugging port, when asked for on the command line, listens on loopback only."""

import json
import socket
import unittest
import urllib.request

from harness import Display, Program, Simulator, wait_for

DEVTOOLS_WINDOW = "Quillon DevTools"
# Local addresses in /proc/net/tcp and tcp6: 127.0.0.1 and ::1.
LOOPBACK = {"0100007F", "00000000000000000000000001000000"}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening_addresses(port):
    """The local addresses of every socket listening on TCP `port`."""
    addresses = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                address, port_hex = fields[1].split(":")
                if fields[3] == "0A" and int(port_hex, 16) == port:
                    addresses.append(address)
    return addresses


def debugging_targets(port):
    """The addresses of what the engine's debugging server lists."""
    with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=30) as response:
        return [target["url"] for target in json.loads(response.read().decode("utf-8"))]


def devtools_targets(port):
    return [url for url in debugging_targets(port) if url.startswith("devtools://")]


class DevToolsTest(unittest.TestCase):
    def setUp(self):
        self.display = Display(window_manager=True)
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)

    def start(self, channel, settings):
        """The program on the app page of `channel`, with `settings` added to its
        config.ini and the engine's debugging port open; its port."""
        port = free_port()
        program = Program(self.display, config_text="[index]\nIP=%s\n%s" % (
            self.sim.url("/app/?channel=" + channel), settings),
            extra_args=["--remote-debugging-port=%d" % port])
        self.addCleanup(program.stop)
        program.start()
        self.assertEqual(self.sim.value("1 + 1", channel=channel), 2)
        return program, port

    def press_f12_in_the_page(self, program, channel):
        """Gives the page the keyboard focus with a click, then presses F12.
        The page records the keys it sees in `keys`."""
        _, (x, y, width, height) = program.wait_window("Quillon")
        self.sim.run("window.keys = []; document.addEventListener('keydown', function (e) { keys.push(e.key); }); 0",
                     channel=channel)
        # The log at the bottom of the demo page: nothing there acts on a click.
        self.display.xdotool("mousemove", str(x + width // 2), str(y + height - 20), "click", "1")
        wait_for(lambda: self.sim.value("document.hasFocus()", channel=channel), what="the page to have the focus")
        self.display.xdotool("key", "F12")

    def test_f12_opens_devtools_in_a_window_of_their_own_when_asked_for(self):
        program, port = self.start("on", "[Debug]\ndevtools = 1\n")
        main, _ = program.wait_window("Quillon")
        self.assertEqual(devtools_targets(port), [])

        self.press_f12_in_the_page(program, "on")
        window, (_, _, width, height) = program.wait_window(DEVTOOLS_WINDOW)
        self.assertNotEqual(window, main, "a top-level window of its own")
        self.assertGreater(width * height, 0)
        wait_for(lambda: devtools_targets(port), what="the engine's DevTools page")
        self.assertEqual(program.window_ids("Quillon"), [main])
        self.assertEqual(self.sim.value("keys.join()", channel="on"), "", "F12 went to DevTools, not the page")

        # Closed, it comes back with the next F12; the program goes on.
        self.display.xdotool("windowactivate", "--sync", window)
        self.display.xdotool("key", "alt+F4")
        wait_for(lambda: not program.window_ids(DEVTOOLS_WINDOW), what="the DevTools window to close")
        self.assertEqual(self.sim.value("cef.test.WindowShow()", channel="on"), 1)
        self.press_f12_in_the_page(program, "on")
        program.wait_window(DEVTOOLS_WINDOW)

        # The desktop's stop closes the program with its DevTools open, as usual.
        program.stop()
        self.assertEqual(program.process.returncode, 0)
        self.assertNotIn("Release of profile requested", program.output())

    def test_f12_opens_nothing_by_default(self):
        cases = [("default", ""), ("zero", "[debug]\nDevTools=0\n"), ("word", "[debug]\nDevTools=yes\n")]
        for channel, settings in cases:
            with self.subTest(channel):
                program, port = self.start(channel, settings)
                self.press_f12_in_the_page(program, channel)
                # Once the page has seen the key, the program has done all it does with it.
                wait_for(lambda: self.sim.value("keys.join()", channel=channel) == "F12", what="F12 in the page")
                self.assertEqual(program.window_ids(DEVTOOLS_WINDOW, visible_only=False), [])
                self.assertEqual(devtools_targets(port), [])
                program.stop()
        self.assertIn("str   =   config.ini [debug] DevTools=yes ignored\n ", program.output())


class RemoteDebuggingTest(unittest.TestCase):
    def test_the_debugging_port_lists_the_page_and_listens_on_loopback_only(self):
        sim = Simulator()
        self.addCleanup(sim.stop)
        port = free_port()
        program = Program(None, sim.url("/app/"), extra_args=["--remote-debugging-port=%d" % port])
        self.addCleanup(program.stop)
        program.start()
        self.assertEqual(sim.value("1 + 1"), 2)
        wait_for(lambda: sim.url("/app/") in debugging_targets(port), what="the app page on the debugging port")
        addresses = listening_addresses(port)
        self.assertTrue(addresses)
        self.assertLessEqual(set(addresses), LOOPBACK, addresses)


if __name__ == "__main__":
    unittest.main()
