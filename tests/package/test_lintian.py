"""The Debian package as Debian's archive would judge it: lintian (pedantic)
finds no error in it, every warning it keeps is explained in the README, and
the packaged program carries the hardening of Debian's build flags."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from test_package import build_package, run

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


class LintianTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="quillon-lintian-")
        cls.deb, cls.root, _ = build_package(cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_lintian_finds_no_error_and_the_readme_explains_each_warning(self):
        result = subprocess.run(["lintian", "--pedantic", "--display-info", "--tag-display-limit", "0", self.deb],
                                capture_output=True, text=True)
        tags = re.findall(r"^([EWIP]): quillon[^:]*: (\S+)", result.stdout, re.M)
        self.assertIn(result.returncode, (0, 1), result.stderr)
        self.assertEqual([tag for kind, tag in tags if kind == "E"], [], result.stdout)
        with open(README) as f:
            readme = f.read()
        unexplained = {tag for kind, tag in tags if kind == "W" and "`%s`" % tag not in readme}
        self.assertEqual(unexplained, set(), result.stdout)

    def test_packaged_program_is_hardened(self):
        program = os.path.join(self.root, "usr", "bin", "Quillon")
        self.assertRegex(run("readelf", "-h", "-W", program), r"Type:\s+DYN", "PIE")
        dynamic = run("readelf", "-d", "-W", program)
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW")
        self.assertRegex(dynamic, r"\(FLAGS_1\)\s+Flags:.*\bNOW\b.*\bPIE\b")
        self.assertIn("GNU_RELRO", run("readelf", "-l", "-W", program))
        symbols = run("readelf", "--dyn-syms", "-W", program)
        self.assertIn("__stack_chk_fail", symbols)
        self.assertRegex(symbols, r"\b__\w+_chk\b", "fortified functions")


if __name__ == "__main__":
    unittest.main()
