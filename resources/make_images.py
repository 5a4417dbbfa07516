#!/usr/bin/env python3
"""Draws Quillon's bitmaps and icons and writes them beside this script.

    python3 make_images.py [OUTPUT_DIRECTORY]   (this folder by default: images/ and icons/)

The images are committed; run this after changing a colour or a shape here.
Standard library only. Every bitmap is a 24-bit BMP, the small icons are 24-bit
ICO files, the application icon is a 32-bit ICO with 256, 48 and 24 pixel
images, and icons/hicolor/ holds it as PNG at the icon theme's sizes for the
desktop entry.

The title strip's bitmaps and the close icons are drawn for a device pixel
ratio of 1 and again of 2 (the bitmaps' "@2x" files, the close icons' second
image), at the same logical size and in the same colours: every length below
is in logical pixels, and a ratio of 2 draws each as two device pixels, a
gradient in twice as many steps and a diagonal in device-pixel steps.
"""

import os
import struct
import sys
import zlib

TITLE_SIZE = (159, 95)
BUTTON_SIZE = (31, 22)
CLOSE_SIZE = (43, 22)
APP_ICON_SIZES = (256, 48, 24)
# The sizes of the hicolor icon theme's folders that desktops look in.
THEME_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
RATIOS = (1, 2)

TITLE_TOP = 0x3D9BD2
TITLE_FIRST = 0x1B89CA
TITLE_LAST_GRADIENT = 0x117DBE
TITLE_BOTTOM = 0x1077B5
SIGN = 0xD6EEF8
WHITE = 0xFFFFFF
CLOSE_HOT_TOP = 0xC52B13


def rgb(value):
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


def mix(a, b, t):
    """`a` moved a fraction `t` of the way to `b`, rounded half up."""
    return tuple(int(x + (y - x) * t + 0.5) for x, y in zip(a, b))


def title_rows(ratio=1):
    """One colour per device row: a light top line, a gradual darkening, a dark
    last line, each line `ratio` rows high."""
    height = TITLE_SIZE[1] * ratio
    first, last = rgb(TITLE_FIRST), rgb(TITLE_LAST_GRADIENT)
    steps = height - 2 * ratio - 1
    rows = [rgb(TITLE_TOP)] * ratio
    rows += [mix(first, last, i / steps) for i in range(steps + 1)]
    rows += [rgb(TITLE_BOTTOM)] * ratio
    return rows


class Canvas:
    """Device pixels; `ratio` of them each way make one logical pixel."""

    def __init__(self, width, height, fill=(0, 0, 0, 255), ratio=1):
        self.width, self.height, self.ratio = width, height, ratio
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour if len(colour) == 4 else colour + (255,)

    def set_logical(self, x, y, colour):
        for dy in range(self.ratio):
            for dx in range(self.ratio):
                self.set(x * self.ratio + dx, y * self.ratio + dy, colour)

    def rect_outline(self, left, top, right, bottom, colour, top_thickness=1):
        for x in range(left, right + 1):
            for y in range(top, top + top_thickness):
                self.set_logical(x, y, colour)
            self.set_logical(x, bottom, colour)
        for y in range(top, bottom + 1):
            self.set_logical(left, y, colour)
            self.set_logical(right, y, colour)

    def fill_rect(self, left, top, right, bottom, colour):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.set_logical(x, y, colour)


def strip_background(size, rows, ratio=1):
    canvas = Canvas(size[0] * ratio, size[1] * ratio, ratio=ratio)
    for y in range(canvas.height):
        for x in range(canvas.width):
            canvas.set(x, y, rows[y])
    return canvas


def with_edges(canvas, rows):
    """A lighter first column and a darker last one set a button off from the strip."""
    for y in range(canvas.height):
        for dx in range(canvas.ratio):
            canvas.set(dx, y, mix(rows[y], rgb(WHITE), 0.35))
            canvas.set(canvas.width - 1 - dx, y, mix(rows[y], (0, 0, 0), 0.25))
    return canvas


def button(sign, pressed, ratio=1):
    strip = title_rows(ratio)[:BUTTON_SIZE[1] * ratio]
    rows = [mix(row, rgb(WHITE), 0.15) for row in strip] if pressed else strip
    canvas = strip_background(BUTTON_SIZE, rows, ratio)
    sign(canvas)
    return with_edges(canvas, strip)


def maximise_sign(canvas):
    canvas.rect_outline(10, 6, 20, 15, rgb(SIGN), top_thickness=2)


def minimise_sign(canvas):
    canvas.fill_rect(10, 13, 20, 14, rgb(SIGN))


def restore_sign(canvas):
    canvas.rect_outline(13, 5, 21, 12, rgb(SIGN), top_thickness=2)
    # The front window hides the back one where they overlap.
    r = canvas.ratio
    for y in range(9 * r, 16 * r):
        for x in range(10 * r, 18 * r):
            canvas.set(x, y, canvas.pixels[y][r])
    canvas.rect_outline(9, 8, 18, 16, rgb(SIGN), top_thickness=2)


def cross(canvas):
    """A white cross, 9 pixels each way and each stroke 2 pixels wide across,
    in the middle (rounded up and left): every device row of a stroke starts
    one device pixel further along, within the cross's 10 by 9 pixels."""
    r = canvas.ratio
    left = (canvas.width // r - 9) // 2 * r
    top = (canvas.height // r - 9) // 2 * r
    for i in range(9 * r):
        for dx in range(2 * r):
            if i + dx < 10 * r:
                canvas.set(left + i + dx, top + i, rgb(WHITE))
                canvas.set(left + 10 * r - 1 - i - dx, top + i, rgb(WHITE))
    return canvas


def close_icon(ratio=1):
    strip = title_rows(ratio)[:CLOSE_SIZE[1] * ratio]
    return with_edges(cross(strip_background(CLOSE_SIZE, strip, ratio)), strip)


def close_hot_icon(ratio=1):
    height = CLOSE_SIZE[1] * ratio
    bottom = title_rows(ratio)[height - 1]
    rows = [mix(rgb(CLOSE_HOT_TOP), bottom, y / (height - 1)) for y in range(height)]
    return cross(strip_background(CLOSE_SIZE, rows, ratio))


def app_icon(size, samples=4):
    """A white crosshair on a blue rounded square, with smooth edges."""
    canvas = Canvas(size, size, (0, 0, 0, 0))
    n = size * samples
    radius = 0.18 * n
    ring, ring_half = 0.27 * n, 0.03 * n
    line_half, line_from, line_to = 0.03 * n, 0.10 * n, 0.40 * n
    dot = 0.045 * n
    centre = n / 2
    top, bottom = rgb(TITLE_TOP), rgb(TITLE_BOTTOM)

    def inside_square(x, y):
        dx = max(radius - x, 0, x - (n - radius))
        dy = max(radius - y, 0, y - (n - radius))
        return dx * dx + dy * dy <= radius * radius

    def on_sign(x, y):
        dx, dy = x - centre, y - centre
        distance = (dx * dx + dy * dy) ** 0.5
        if abs(distance - ring) <= ring_half or distance <= dot:
            return True
        along_x = abs(dy) <= line_half and line_from <= abs(dx) <= line_to
        along_y = abs(dx) <= line_half and line_from <= abs(dy) <= line_to
        return along_x or along_y

    for py in range(size):
        blue = mix(top, bottom, py / (size - 1))
        for px in range(size):
            covered = white = 0
            for sy in range(samples):
                y = py * samples + sy + 0.5
                for sx in range(samples):
                    x = px * samples + sx + 0.5
                    if inside_square(x, y):
                        covered += 1
                        white += on_sign(x, y)
            if covered:
                colour = mix(blue, rgb(WHITE), white / covered)
                canvas.set(px, py, colour + (round(255 * covered / samples ** 2),))
    return canvas


def dib_rows(canvas, bits):
    """Bottom-up BGR or BGRA rows, each padded to four bytes."""
    out = bytearray()
    for row in reversed(canvas.pixels):
        line = bytearray()
        for r, g, b, a in row:
            line += bytes((b, g, r, a)) if bits == 32 else bytes((b, g, r))
        line += b"\0" * (-len(line) % 4)
        out += line
    return bytes(out)


def info_header(width, height, bits, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 2835, 2835, 0, 0)


def bmp(canvas):
    pixels = dib_rows(canvas, 24)
    header = info_header(canvas.width, canvas.height, 24, len(pixels))
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + pixels


def and_mask(canvas):
    """One bit per pixel, set where the pixel is fully transparent."""
    out = bytearray()
    for row in reversed(canvas.pixels):
        line = bytearray((canvas.width + 7) // 8)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        line += b"\0" * (-len(line) % 4)
        out += line
    return bytes(out)


def ico(canvases, bits):
    images = []
    for canvas in canvases:
        pixels = dib_rows(canvas, bits) + and_mask(canvas)
        images.append(info_header(canvas.width, canvas.height * 2, bits, len(pixels)) + pixels)
    out = struct.pack("<HHH", 0, 1, len(canvases))
    offset = 6 + 16 * len(canvases)
    for canvas, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def png(canvas):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in canvas.pixels)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def images():
    """Every image by its path under the output directory."""
    icons = {size: app_icon(size) for size in set(APP_ICON_SIZES) | set(THEME_ICON_SIZES)}
    out = {}
    for ratio in RATIOS:
        suffix = "@%dx" % ratio if ratio > 1 else ""
        out.update({
            "images/idb_title_bg%s.bmp" % suffix: bmp(strip_background(TITLE_SIZE, title_rows(ratio), ratio)),
            "images/idb_max_pressed%s.bmp" % suffix: bmp(button(maximise_sign, True, ratio)),
            "images/idb_max%s.bmp" % suffix: bmp(button(maximise_sign, False, ratio)),
            "images/idb_min_pressed%s.bmp" % suffix: bmp(button(minimise_sign, True, ratio)),
            "images/idb_min%s.bmp" % suffix: bmp(button(minimise_sign, False, ratio)),
            "images/idb_restore_pressed%s.bmp" % suffix: bmp(button(restore_sign, True, ratio)),
            "images/idb_restore%s.bmp" % suffix: bmp(button(restore_sign, False, ratio)),
        })
    # One icon file, one image for each ratio: the engine picks by size.
    out["images/idi_close.ico"] = ico([close_icon(ratio) for ratio in RATIOS], 24)
    out["images/idi_close_hot.ico"] = ico([close_hot_icon(ratio) for ratio in RATIOS], 24)
    out["images/idi_app.ico"] = ico([icons[size] for size in APP_ICON_SIZES], 32)
    for size in THEME_ICON_SIZES:
        out["icons/hicolor/%dx%d/apps/quillon.png" % (size, size)] = png(icons[size])
    return out


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in images().items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
