"""The committed images (resources/images, resources/icons) are exactly what
resources/make_images.py draws: none changed by hand, none left behind."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


def files_under(root, folders):
    return {os.path.relpath(os.path.join(path, name), root)
            for folder in folders for path, _, names in os.walk(os.path.join(root, folder)) for name in names}


class ImagesTest(unittest.TestCase):
    def test_committed_images_are_the_generators(self):
        out = tempfile.mkdtemp(prefix="quillon-images-")
        self.addCleanup(shutil.rmtree, out, True)
        subprocess.run([sys.executable, os.path.join(RESOURCES, "make_images.py"), out], check=True)
        drawn = files_under(out, ("images", "icons"))
        self.assertEqual(files_under(RESOURCES, ("images", "icons")), drawn)
        for name in sorted(drawn):
            self.assertTrue(filecmp.cmp(os.path.join(out, name), os.path.join(RESOURCES, name), shallow=False), name)


if __name__ == "__main__":
    unittest.main()
