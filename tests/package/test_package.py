"""The Debian package that scripts/package builds, and the installed program.

The package is built by CPack from the build folder, as scripts/package does,
and then: its control fields and files; its dependencies, resolved by apt
against Debian's archive as on a machine with nothing installed; the files of
a `cmake --install`; and the installed program, unpacked into a fresh folder
tree, started under Xvfb with config.ini in the user's XDG folder, showing the
simulator's page. The packages of every file that the running program and its
engine helper use must all come with the package's dependencies.

What this does not do is install into a fresh Debian root: that takes longer
than a test should (`scripts/package --check` does it).
"""

import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from harness import Display, Program, Simulator, wait_for  # noqa: E402
import processes  # noqa: E402

BUILD = os.environ.get("QUILLON_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
CPACK = os.environ.get("QUILLON_CPACK", "cpack")
CMAKE = os.environ.get("QUILLON_CMAKE", "cmake")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
HELPER = "/usr/lib/qt6/libexec/QtWebEngineProcess"
DOCS = os.path.join(HERE, "..", "..", "docs")


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, check=True, **kwargs).stdout


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", header[16:24])


def installed_files(prefix):
    """Paths of the regular files and links under `prefix`, relative to it."""
    found = set()
    for folder, _, files in os.walk(prefix):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    return found


def build_package(work):
    """Makes the package with CPack into `work`, as scripts/package does, and
    unpacks it into work/root: (its path, the root, its control fields)."""
    run(CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", work)
    debs = glob.glob(os.path.join(work, "quillon_*.deb"))
    assert len(debs) == 1, debs
    root = os.path.join(work, "root")
    run("dpkg-deb", "-x", debs[0], root)
    fields = dict(re.findall(r"^(\S+): (.*(?:\n .*)*)", run("dpkg-deb", "-f", debs[0]), re.M))
    return debs[0], root, fields


def doc_files():
    """What the README links to, with the files for page authors that docs/
    holds: the guide, the declarations, and any module for pages."""
    return {"page-api.md", "behaviour.md", "design.md", "cef.d.ts"} | {
        name for name in os.listdir(DOCS) if name.startswith("quillon-page.")}


def expected_files(bindir="bin", datadir="share", mandir="share/man"):
    files = {bindir + "/Quillon", datadir + "/applications/quillon.desktop", mandir + "/man1/Quillon.1.gz"}
    files |= {datadir + "/doc/quillon/" + name for name in ("README.md", "copyright", "changelog.gz")}
    files |= {datadir + "/doc/quillon/docs/" + name for name in doc_files()}
    files |= {"%s/icons/hicolor/%dx%d/apps/quillon.png" % (datadir, size, size) for size in ICON_SIZES}
    return files


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="quillon-package-")
        cls.deb, cls.root, cls.fields = build_package(cls.work)
        cls.closure = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    # --- the package -------------------------------------------------------

    def depends(self):
        """The Depends field as a list of alternatives, each a list of package names."""
        return [[re.match(r"\s*([^\s(]+)", choice).group(1) for choice in entry.split("|")]
                for entry in self.fields["Depends"].split(",")]

    def test_control_fields(self):
        self.assertEqual(self.fields["Package"], "quillon")
        self.assertEqual(self.fields["Version"], "1.0.0.1")
        self.assertEqual(self.fields["Architecture"], run("dpkg", "--print-architecture").strip())
        self.assertIn("config.ini", self.fields["Description"])
        depends = self.depends()
        # Found by dpkg-shlibdeps in the program's libraries...
        for library in ("libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6",
                        "libqt6webenginecore6", "libqt6webenginewidgets6", "libcurl4"):
            self.assertIn([library], depends)
        # ... the engine's helper, which Debian's shlibs of libqt6webenginecore6 name ...
        self.assertIn(["libqt6webenginecore6-bin"], depends)
        # ... and, named by hand, Chinese fonts, the library Qt loads for the cursor theme, and
        # the desktop's opener with what it needs to tell a file's type.
        self.assertIn(["fonts-noto-cjk", "fonts-wqy-microhei", "fonts-wqy-zenhei"], depends)
        for package in ("libxcursor1", "xdg-utils", "file"):
            self.assertIn([package], depends)
        self.assertNotIn("localhost", self.fields["Maintainer"])
        self.assertEqual(len(depends), len({tuple(entry) for entry in depends}), "each named once")

    def test_files_are_those_of_a_desktop_program_under_usr(self):
        self.assertEqual(installed_files(os.path.join(self.root, "usr")), expected_files())
        self.assertEqual(os.listdir(self.root), ["usr"])
        program = os.path.join(self.root, "usr", "bin", "Quillon")
        self.assertEqual(os.stat(program).st_mode & 0o777, 0o755)
        # Stripped: no symbol table, no debugging information.
        sections = run("readelf", "-S", "-W", program)
        self.assertNotIn(".symtab", sections)
        self.assertNotIn(".debug_info", sections)
        for size in ICON_SIZES:
            icon = os.path.join(self.root, "usr/share/icons/hicolor/%dx%d/apps/quillon.png" % (size, size))
            self.assertEqual(png_size(icon), (size, size))

    def test_desktop_entry_names_the_installed_program_and_icon(self):
        path = os.path.join(self.root, "usr/share/applications/quillon.desktop")
        with open(path) as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.assertEqual(entry["Exec"], "Quillon")
        self.assertEqual(entry["Icon"], "quillon")
        self.assertEqual(entry["StartupWMClass"], "Quillon")
        if shutil.which("desktop-file-validate"):
            self.assertEqual(run("desktop-file-validate", path), "")

    def test_manual_and_help_say_where_config_ini_is_looked_for(self):
        with gzip.open(os.path.join(self.root, "usr/share/man/man1/Quillon.1.gz"), "rt") as f:
            page = f.read()
        self.assertIn(".TH QUILLON 1", page)
        for place in ("beside the program", "$XDG_CONFIG_HOME/quillon/config.ini", "~/.config/quillon/config.ini",
                      "$XDG_CONFIG_DIRS", "/etc/xdg/quillon/config.ini"):
            self.assertIn(place.replace("-", "\\-"), page)
        # It names the files for page authors, which the package holds, and the debug setting.
        see_also = page.split(".SH SEE ALSO")[1]
        for name in doc_files() - {"behaviour.md", "design.md"}:
            self.assertIn("/usr/share/doc/quillon/docs/" + name.replace("-", "\\-"), see_also)
            self.assertTrue(os.path.isfile(os.path.join(self.root, "usr/share/doc/quillon/docs", name)))
        self.assertIn(".BR [debug] ,\n.B DevTools=1", page)
        self.assertIn("QTWEBENGINE_DISABLE_SANDBOX=1", page)

        program = os.path.join(self.root, "usr", "bin", "Quillon")
        env = dict(os.environ, XDG_CONFIG_HOME="/home/ann/cfg", XDG_CONFIG_DIRS="/site:/etc/xdg")
        usage = subprocess.run([program, "--help"], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(usage.returncode, 0)
        places = [line.strip() for line in usage.stdout.split("Here, in that order:\n")[1].splitlines()
                  if line.startswith("  /")]
        self.assertEqual(places, [os.path.join(self.root, "usr/bin/config.ini"), "/home/ann/cfg/quillon/config.ini",
                                  "/site/quillon/config.ini", "/etc/xdg/quillon/config.ini"])

    def test_cmake_install_puts_the_same_files_in_a_prefix(self):
        prefix = os.path.join(self.work, "prefix")
        run(CMAKE, "--install", BUILD, "--prefix", prefix)
        self.assertEqual(installed_files(prefix), expected_files())

    # --- its dependencies -----------------------------------------------------

    def dependency_closure(self):
        """The packages apt installs with the package on a Debian machine that
        has nothing installed, without recommended ones: its name for each."""
        if PackageTest.closure is None:
            PackageTest.closure = self.simulate_install()
        return PackageTest.closure

    def simulate_install(self):
        options = ["-o", "Debug::NoLocking=1", "-o", "Dir::State::status=" + os.path.join(self.work, "status")]
        open(os.path.join(self.work, "status"), "w").close()
        if not glob.glob("/var/lib/apt/lists/*_Packages*"):
            # This machine has not read the archive's lists: read them into a folder of our own.
            lists = os.path.join(self.work, "apt-lists")
            os.makedirs(os.path.join(lists, "partial"))
            os.makedirs(os.path.join(self.work, "apt-cache", "archives", "partial"))
            options += ["-o", "Dir::State::Lists=" + lists, "-o", "Dir::Cache=" + os.path.join(self.work, "apt-cache")]
            run("apt-get", "update", "-qq", *options)
        result = subprocess.run(["apt-get", "install", "--simulate", "--no-install-recommends", *options, self.deb],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])
        installed = set(re.findall(r"^Inst (\S+)", result.stdout, re.M))
        self.assertIn("quillon", installed)
        return installed

    def test_apt_finds_every_dependency_in_the_archive(self):
        closure = self.dependency_closure()
        for package in ("libqt6webenginecore6-bin", "libqt6webengine6-data", "libqt6webenginewidgets6",
                        "fonts-noto-cjk"):
            self.assertIn(package, closure)

    # --- the installed program ----------------------------------------------

    def test_installed_program_shows_the_page_named_in_the_users_config(self):
        display = Display()
        self.addCleanup(display.stop)
        sim = Simulator()
        self.addCleanup(sim.stop)
        program = Program(display, executable=os.path.join(self.root, "usr", "bin", "Quillon"))
        self.addCleanup(program.stop)
        self.addCleanup(shutil.rmtree, program.home, True)
        config = os.path.join(program.env["XDG_CONFIG_HOME"], "quillon", "config.ini")
        os.makedirs(os.path.dirname(config))
        start = sim.url("/app/")
        with open(config, "w") as f:
            f.write("[index]\nIP=%s\n" % start)
        program.start()

        try:
            program.wait_output("str   =   config.ini %s\n " % config)
            self.assertEqual(sim.value("typeof cef.test.SetUrl"), "function")
            wait_for(lambda: program.output().count("str   =   %s\n " % start) >= 2, what="the start page's load end")
            program.wait_window("Quillon")
        except AssertionError:
            print("--- program output ---\n" + program.output()[-4000:])
            raise

        # The engine's helper is Qt's own, from the package that the package depends on.
        pids = processes.session_processes(program.process.pid)
        self.assertIn(HELPER, {processes.executable(pid) for pid in pids})
        used = processes.used_files(pids, skip=(self.root + "/", program.home + "/"))
        owners = processes.owners(used)
        self.assertEqual(owners[HELPER], "libqt6webenginecore6-bin")
        for path in (HELPER, "/usr/share/qt6/resources/qtwebengine_resources.pak"):
            self.assertIn(path, used)
        # Every package the running program uses comes with the package.
        closure = self.dependency_closure() | processes.essential_packages()
        missing = {path: package for path, package in owners.items() if package not in closure}
        self.assertEqual(missing, {})

        program.stop()
        self.assertEqual(program.process.returncode, 0)


if __name__ == "__main__":
    unittest.main()
