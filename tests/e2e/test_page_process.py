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
    def window_show_answers(self):
        """The page's functions answer within 10 s of the death: the engine
        may first start a document without them, which the program loads
        again."""
        def answer():
            try:
                return self.sim.value("cef.test.WindowShow()", timeout=2) == 1
            except AssertionError:
                return False
        wait_for(answer, timeout=10, what="cef.test.WindowShow() to answer 1")

    def kill_page_process(self):
        """Kills page processes one at a time, oldest first, until a death is
        traced: a process that serves no page (the engine keeps a spare one)
        dies unnoticed."""
        count = self.program.output().count(TERMINATED % KILLED)
        for pid in sorted(wait_for(lambda: renderers(self.program), what="a page process")):
            os.kill(pid, signal.SIGKILL)
            try:
                wait_for(lambda: self.program.output().count(TERMINATED % KILLED) > count, timeout=10,
                         what="the death to be traced")
                return
            except AssertionError:
                continue
        self.fail("no page process death was traced")

    def test_the_app_page_comes_back_with_its_functions(self):
        self.sim.value("window.before = 1")
        self.kill_page_process()
        # A new document: the old one's state is gone, the functions are there.
        self.window_show_answers()
        self.assertEqual(self.sim.value("typeof window.before"), "undefined")
        self.assertIsNone(self.program.process.poll())

    def test_the_third_death_within_a_minute_shows_the_error_page(self):
        for _ in range(2):
            self.kill_page_process()
            self.window_show_answers()
        self.kill_page_process()
        app = self.sim.url("/app/")
        # The error page loads under the app's address, with no page of the app behind it.
        self.program.wait_output("str   =   %s\n str   =   %s\n " % (app, app))
        self.assertIsNone(self.program.process.poll())


if __name__ == "__main__":
    unittest.main()
