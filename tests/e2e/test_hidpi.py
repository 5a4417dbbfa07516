"""The title strip, its buttons and the close icon on a real screen at device
pixel ratios 1 and 2 (QT_SCALE_FACTOR): the window keeps its logical size,
and every device pixel of the strip shows the image drawn for the ratio."""

import subprocess
import unittest

from harness import Display, Program, Simulator, wait_for
from test_windows import image, read_ppm

WHITE = (255, 255, 255)
# Room for the 935 by 650 window at ratio 2.
SCREEN = (2560, 1600)


class HiDpiTest(unittest.TestCase):
    def start(self, ratio):
        self.display = Display(size="%dx%dx24" % SCREEN)
        self.addCleanup(self.display.stop)
        self.sim = Simulator()
        self.addCleanup(self.sim.stop)
        self.program = Program(self.display, self.sim.url("/app/"))
        self.program.env["QT_SCALE_FACTOR"] = str(ratio)
        self.addCleanup(self.program.stop)
        self.program.start()
        self.assertEqual(self.sim.value("1 + 1"), 2)
        self.window, geometry = self.program.wait_window("Quillon")
        return geometry

    def grab(self, x, y, width, height):
        """The screen's device pixels in a rectangle."""
        data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                               "-depth", "8", "ppm:-"], env=self.display.env(), capture_output=True,
                              check=True).stdout
        return read_ppm(data)

    def check_strip(self, ratio):
        r = ratio
        suffix = "@2x" if r == 2 else ""
        left, top, width, height = self.start(ratio)
        # Logical 935 by 650, centred on the logical screen.
        self.assertEqual((width, height), (935 * r, 650 * r))
        self.assertEqual((left, top), ((SCREEN[0] // r - 935) // 2 * r, (SCREEN[1] // r - 650) // 2 * r))

        def strip():
            return self.grab(left, top, width, 28 * r + 1)

        # The page's white header starts right below the strip once it has painted.
        pixels = wait_for(lambda: (lambda p: p if p[28 * r][400 * r] == WHITE else None)(strip()),
                          what="the page below the strip")
        title = image("idb_title_bg%s.bmp" % suffix)
        for y in range(28 * r):
            self.assertEqual(set(pixels[y][:830 * r]), {title[y][0]}, "device row %d" % y)
        buttons = [(830, image("idb_min%s.bmp" % suffix)), (861, image("idb_max%s.bmp" % suffix)),
                   (892, image("idi_close.ico", r - 1))]
        for x, picture in buttons:
            self.assertEqual((len(picture[0]), len(picture)), ((935 - x if x == 892 else 31) * r, 22 * r))
            for y, row in enumerate(picture):
                self.assertEqual(pixels[y][x * r:x * r + len(row)], row, "device row %d of the button at %d" % (y, x))

        # The pointer over the close button lights it up with the hot icon drawn for the ratio.
        hot = image("idi_close_hot.ico", r - 1)
        self.display.xdotool("mousemove", str(left + 913 * r), str(top + 11 * r))
        pixels = wait_for(lambda: (lambda p: p if p[0][892 * r] == hot[0][0] else None)(strip()),
                          what="the hot close icon")
        for y, row in enumerate(hot):
            self.assertEqual(pixels[y][892 * r:892 * r + len(row)], row, "device row %d of the hot icon" % y)

    def test_ratio_1(self):
        self.check_strip(1)

    def test_ratio_2(self):
        self.check_strip(2)


if __name__ == "__main__":
    unittest.main()
