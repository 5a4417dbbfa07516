"""The engine's page process dies: the program says so and loads the page
again, and gives up with the error page when it dies again and again."""

import os
import signal
import subprocess
import unittest

from harness import ProgramTestCase, wait_for

TERMINATED = "str   =   OnRenderProcessTerminated %d\n "
KILLED = 1


def renderers(program):
    """The program's page processes: what the engine's zygotes (its helper
    processes started by the program itself) have forked."""
    out = subprocess.run(["ps", "-o", "pid=,ppid=,args=", "--sid", str(program.process.pid)],
                         capture_output=True, text=True).stdout
    processes = [line.split(None, 2) for line in out.splitlines()]
    zygotes = {pid for pid, ppid, args in processes
               if int(ppid) == program.process.pid and "--type=zygote" in args}
    return [int(pid) for pid, ppid, _ in processes if ppid in zygotes]


class PageProcessTest(ProgramTestCase):
    def kill_page_process(self):
        count = self.program.output().count(TERMINATED % KILLED)
        pids = wait_for(lambda: renderers(self.program), what="a page process")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        wait_for(lambda: self.program.output().count(TERMINATED % KILLED) > count, what="the death to be traced")

    def test_the_app_page_comes_back_with_its_functions(self):
        self.sim.value("window.before = 1")
        self.kill_page_process()
        # A new document: the old one's state is gone, the functions are there.
        self.assertEqual(self.sim.value("cef.test.WindowShow()", timeout=10), 1)
        self.assertEqual(self.sim.value("typeof window.before"), "undefined")
        self.assertIsNone(self.program.process.poll())

    def test_the_third_death_within_a_minute_shows_the_error_page(self):
        for _ in range(2):
            self.kill_page_process()
            self.assertEqual(self.sim.value("cef.test.WindowShow()", timeout=10), 1)
        self.kill_page_process()
        app = self.sim.url("/app/")
        # The error page loads under the app's address, with no page of the app behind it.
        self.program.wait_output("str   =   %s\n str   =   %s\n " % (app, app))
        self.assertIsNone(self.program.process.poll())


if __name__ == "__main__":
    unittest.main()
