"""Without a start address it can load (no config.ini, no [index] IP, or an
address without a scheme), the main window shows the program's own page: what
is missing, every place looked at as the trace lists them, and a config.ini to
copy; the page gets none of the app's functions, and closing ends the program
with 0."""

import os
import socket
import subprocess
import unittest

from devtools_protocol import DevToolsPage
from harness import Display, Program, wait_for
from test_windows import read_ppm

# The page's header band (resources/pages/no_start_page.html).
HEADER = (0x1F, 0x5F, 0x99)
STRIP = 28
SAMPLE = "[index]\nIP=https://example.com/app/index.html"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class NoStartPageTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)

    def start(self, config_text):
        """The program with `config_text` beside it (none when None) and a
        system folder whose name needs encoding in an address; the program, the
        page and the places of config.ini."""
        port = free_port()
        program = Program(self.display, config_text=config_text, extra_args=["--remote-debugging-port=%d" % port])
        self.addCleanup(program.stop)
        system = os.path.join(program.home, "site a+b&c=%41#", "中文")
        program.env["XDG_CONFIG_DIRS"] = system
        places = [os.path.join(program.directory, "config.ini"),
                  os.path.join(program.env["XDG_CONFIG_HOME"], "quillon", "config.ini"),
                  os.path.join(system, "quillon", "config.ini")]
        program.start()
        page = DevToolsPage(port, "qrc:")
        self.addCleanup(page.close)
        wait_for(lambda: page.evaluate("location.protocol == 'qrc:' && document.readyState == 'complete'"),
                 what="the page's load")
        return program, page, places

    def assert_shown_and_closes(self, program, page, places_listed, message):
        text = page.evaluate("document.body.innerText")
        self.assertIn(message, text)
        self.assertIn(SAMPLE, text)
        self.assertEqual(page.evaluate("[...document.querySelectorAll('#places li')].map(li => li.textContent)"),
                         places_listed)
        self.assertEqual(page.evaluate("typeof cef"), "undefined", "the app's functions are not served here")

        window, (left, top, width, height) = program.wait_window("Quillon")
        def header_painted():
            shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.display.env(),
                                  capture_output=True, check=True).stdout
            rows = read_ppm(shot)[top + STRIP:top + height]
            return sum(row[left:left + width].count(HEADER) for row in rows) >= width * 40
        wait_for(header_painted, what="the page's header in the window")

        # The close button of the title strip.
        self.display.xdotool("mousemove", str(left + width - 43 + 21), str(top + 11), "click", "1")
        self.assertEqual(program.wait_exit(), 0)

    def test_no_config_ini(self):
        program, page, places = self.start(None)
        program.wait_output("str   =   config.ini not found: %s\n " % ", ".join(places))
        self.assert_shown_and_closes(program, page, places, "No config.ini was found.")

    def test_no_start_address_or_none_with_a_scheme(self):
        for config_text, message in (
                ("[index]\nIP=\n", "config.ini ({file}) gives no start address: section [index], key IP is missing"),
                ("[other]\nIP=http://127.0.0.1/\n", "config.ini ({file}) gives no start address"),
                ("[index]\nIP=example.com/app/?a=1&b=+2\n",
                 "The start address in config.ini ({file}), example.com/app/?a=1&b=+2, has no scheme")):
            with self.subTest(config=config_text):
                program, page, places = self.start(config_text)
                program.wait_output("str   =   config.ini %s\n " % places[0])
                self.assert_shown_and_closes(program, page, [places[0]], message.format(file=places[0]))


if __name__ == "__main__":
    unittest.main()
