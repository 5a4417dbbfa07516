"""Start-up and end of the whole program: one instance per user, the engine's
profile, the start address, and ending when the main browser closes."""

import fcntl
import os
import pwd
import shutil
import socket
import stat
import subprocess
import tempfile
import unittest

from harness import Program, ProgramTestCase, wait_for

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 800


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class CommandLineTest(unittest.TestCase):
    def run_program(self, *args, env=None):
        program = Program(None)
        self.addCleanup(program.stop)
        return subprocess.run([program.executable, *args], env=env or program.env, capture_output=True,
                              text=True, timeout=60)

    def test_version_and_help_answer_without_starting(self):
        version = self.run_program("--version")
        self.assertEqual((version.returncode, version.stdout), (0, "Quillon 1.0.0.1\n"))
        usage = self.run_program("--help")
        self.assertEqual(usage.returncode, 0)
        self.assertIn("Usage: Quillon", usage.stdout)
        self.assertIn("config.ini", usage.stdout)

    def test_no_data_directory_is_a_clear_failure(self):
        env = {k: v for k, v in Program(None).env.items() if k not in ("HOME", "XDG_DATA_HOME")}
        result = self.run_program(env=env)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no data directory", result.stderr)

    def test_root_without_the_sandbox_setting_is_told_what_to_do(self):
        # As root, or as root of a user namespace of its own.
        command = [] if os.geteuid() == 0 else ["unshare", "--map-root-user"]
        program = Program(None)
        self.addCleanup(program.stop)
        env = {k: v for k, v in program.env.items() if k != "QTWEBENGINE_DISABLE_SANDBOX"}
        result = subprocess.run([*command, program.executable], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Quillon: started as root.", result.stderr)
        self.assertIn("start it as your own user", result.stderr)
        self.assertIn("set QTWEBENGINE_DISABLE_SANDBOX=1", result.stderr)
        self.assertNotIn("OnAfterCreated", result.stdout, "no browser was made")

    def test_an_engine_that_cannot_start_is_a_clear_failure(self):
        env = dict(Program(None).env, QTWEBENGINEPROCESS_PATH="/nonexistent/QtWebEngineProcess")
        result = self.run_program(env=env)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("could not find it", result.stderr)


class StartUpTest(ProgramTestCase):
    def test_profile_lives_in_the_data_directory(self):
        profile = os.path.join(self.program.env["XDG_DATA_HOME"], "Webkit")
        self.assertTrue(self.program.output().startswith("缓存目录 " + profile))
        wait_for(lambda: os.path.isdir(profile), what="the profile directory")

    def test_main_window_is_centred_at_its_default_size(self):
        _, geometry = self.program.wait_window("Quillon")
        self.assertEqual(geometry, ((SCREEN_WIDTH - 935) // 2, (SCREEN_HEIGHT - 650) // 2, 935, 650))
        self.assertEqual(self.program.window_ids("登录"), [], "the login window starts hidden")

    def test_closing_the_main_browser_ends_the_program(self):
        self.sim.run("setTimeout(function () { window.close(); }, 0)")
        self.assertEqual(self.program.wait_exit(), 0)


class EngineSwitchTest(ProgramTestCase):
    def test_switches_on_the_command_line_reach_the_engine(self):
        port = free_port()
        self.program.stop()
        # The stopped program's page runs on while it closes and may still take
        # its channel's next command, so the new one serves a channel of its own.
        self.program = Program(self.display, self.sim.url("/app/?channel=switches"), home=self.program.home,
                               extra_args=["--remote-debugging-port=%d" % port])
        self.addCleanup(self.program.stop)
        self.program.start()
        self.assertEqual(self.sim.value("cef.test.WindowShow()", channel="switches"), 1)
        wait_for(lambda: socket.socket().connect_ex(("127.0.0.1", port)) == 0, what="the engine's debugging port")


class RedirectedStartTest(ProgramTestCase):
    # The start address moves the app to another origin with its first load.
    start_path = "/app-moved?to=http://localhost:{port}/app/"

    def test_the_app_keeps_its_functions_where_its_address_redirects(self):
        self.assertEqual(self.sim.value("location.origin"), "http://localhost:%d" % self.sim.port)
        self.assertEqual(self.sim.value("cef.test.WindowShow()"), 1)


class SingleInstanceTest(ProgramTestCase):
    window_manager = True

    def test_second_start_restores_the_first_window_and_ends(self):
        window = wait_for(lambda: self.program.window_ids("Quillon"), what="the main window")[0]
        self.display.xdotool("windowminimize", window)
        wait_for(lambda: self.sim.value("cef.test.WindowShow()") == 0, what="the window to be minimised")

        second = subprocess.run([self.program.executable], env=self.program.env, capture_output=True,
                                timeout=60)
        self.assertEqual(second.returncode, 0)
        self.assertIn(b"Quillon: already running; brought its window forward.\n", second.stderr)
        self.assertNotIn(b"OnAfterCreated", second.stdout, "the second start runs no browser")
        wait_for(lambda: self.sim.value("cef.test.WindowShow()") == 1, what="the window to be restored")
        self.assertEqual(len(self.program.window_ids("Quillon")), 1)


class PlantedLockFolderTest(SingleInstanceTest):
    """Without a runtime directory, another local user has made the lock folder in
    the shared temporary folder first, open to all, and holds the lock in it:
    the folder is refused, the program starts with its lock in the user's cache
    folder, and a second start still finds it (the inherited test)."""

    def prepare(self, program):
        if os.geteuid() != 0:
            self.skipTest("only root can give a folder to another user (nobody) here")
        nobody = pwd.getpwnam("nobody")
        temp = tempfile.mkdtemp(prefix="quillon-tmp-")
        self.addCleanup(shutil.rmtree, temp, ignore_errors=True)
        del program.env["XDG_RUNTIME_DIR"]
        program.env["TMPDIR"] = temp
        self.planted = os.path.join(temp, "quillon-%d" % os.getuid())
        os.mkdir(self.planted)
        lock_path = os.path.join(self.planted, "Torvik.lock")
        lock = open(lock_path, "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        for path in (self.planted, lock_path):
            os.chmod(path, 0o777)
            os.chown(path, nobody.pw_uid, nobody.pw_gid)

    def test_the_lock_lives_in_the_users_own_folder(self):
        folder = os.path.join(self.program.env["XDG_CACHE_HOME"], "quillon")
        status = os.lstat(folder)
        self.assertTrue(stat.S_ISDIR(status.st_mode))
        self.assertEqual((stat.S_IMODE(status.st_mode), status.st_uid), (0o700, os.getuid()))
        self.assertIn("Torvik.lock", os.listdir(folder))
        self.assertEqual(os.listdir(self.planted), ["Torvik.lock"], "nothing of ours in the planted folder")


if __name__ == "__main__":
    unittest.main()
