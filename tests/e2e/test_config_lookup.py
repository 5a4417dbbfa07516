"""Which config.ini the built program reads: the one beside it, then the
user's ($XDG_CONFIG_HOME/quillon/), then the system's ($XDG_CONFIG_DIRS, each
folder's quillon/ in turn); the trace names it, or every place looked at."""

import os
import unittest

from harness import Display, Program, Simulator


class ConfigLookupTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)

    def test_each_place_in_turn_then_none(self):
        program = Program(self.display)
        self.addCleanup(program.stop)
        system = [os.path.join(program.home, "site", name) for name in ("one", "two")]
        program.env["XDG_CONFIG_DIRS"] = ":".join(system)
        places = {
            "beside": os.path.join(program.directory, "config.ini"),
            "user": os.path.join(program.env["XDG_CONFIG_HOME"], "quillon", "config.ini"),
            "system1": os.path.join(system[0], "quillon", "config.ini"),
            "system2": os.path.join(system[1], "quillon", "config.ini"),
        }
        # Each file names a page that serves a channel of its own, so only the
        # page of the file read answers.
        for name, path in places.items():
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("[index]\nIP=%s\n" % self.sim.url("/app/?channel=" + name))

        for name in ("beside", "user", "system1", "system2"):
            with self.subTest(read=name):
                program.start()
                try:
                    program.wait_output("str   =   config.ini %s\n " % places[name])
                    self.assertEqual(self.sim.value("location.search", channel=name), "?channel=" + name)
                finally:
                    program.stop()
                os.remove(places[name])

        program.start()
        try:
            program.wait_output("str   =   config.ini not found: %s\n " % ", ".join(places.values()))
            program.wait_window("Quillon")
        finally:
            program.stop()


if __name__ == "__main__":
    unittest.main()
