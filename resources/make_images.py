#!/usr/bin/env python3
"""Draws Quillon's bitmaps and icons and writes them beside this script.

    python3 make_images.py [OUTPUT_DIRECTORY]

The images are committed; run this after changing a colour or a shape here.
Standard library only. Every bitmap is a 24-bit BMP, the small icons are 24-bit
ICO files, the application icon is a 32-bit ICO with 256, 48 and 24 pixel
images, and quillon.png is the 256 pixel image for the desktop entry.
"""

import os
import struct
import sys
import zlib

TITLE_SIZE = (159, 95)
BUTTON_SIZE = (31, 22)
CLOSE_SIZE = (43, 22)
APP_ICON_SIZES = (256, 48, 24)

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


def title_rows():
    """One colour per row: a light top line, a gradual darkening, a dark last line."""
    height = TITLE_SIZE[1]
    first, last = rgb(TITLE_FIRST), rgb(TITLE_LAST_GRADIENT)
    steps = height - 3
    rows = [rgb(TITLE_TOP)]
    rows += [mix(first, last, i / steps) for i in range(steps + 1)]
    rows.append(rgb(TITLE_BOTTOM))
    return rows


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 255)):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour if len(colour) == 4 else colour + (255,)

    def rect_outline(self, left, top, right, bottom, colour, top_thickness=1):
        for x in range(left, right + 1):
            for y in range(top, top + top_thickness):
                self.set(x, y, colour)
            self.set(x, bottom, colour)
        for y in range(top, bottom + 1):
            self.set(left, y, colour)
            self.set(right, y, colour)

    def fill_rect(self, left, top, right, bottom, colour):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.set(x, y, colour)


def strip_background(width, height, rows):
    canvas = Canvas(width, height)
    for y in range(height):
        for x in range(width):
            canvas.set(x, y, rows[y])
    return canvas


def with_edges(canvas, rows):
    """A lighter first column and a darker last one set a button off from the strip."""
    for y in range(canvas.height):
        canvas.set(0, y, mix(rows[y], rgb(WHITE), 0.35))
        canvas.set(canvas.width - 1, y, mix(rows[y], (0, 0, 0), 0.25))
    return canvas


def button(sign, pressed):
    strip = title_rows()[:BUTTON_SIZE[1]]
    rows = [mix(row, rgb(WHITE), 0.15) for row in strip] if pressed else strip
    canvas = strip_background(*BUTTON_SIZE, rows)
    sign(canvas)
    return with_edges(canvas, strip)


def maximise_sign(canvas):
    canvas.rect_outline(10, 6, 20, 15, rgb(SIGN), top_thickness=2)


def minimise_sign(canvas):
    canvas.fill_rect(10, 13, 20, 14, rgb(SIGN))


def restore_sign(canvas):
    canvas.rect_outline(13, 5, 21, 12, rgb(SIGN), top_thickness=2)
    # The front window hides the back one where they overlap.
    for y in range(9, 16):
        for x in range(10, 18):
            canvas.set(x, y, canvas.pixels[y][1])
    canvas.rect_outline(9, 8, 18, 16, rgb(SIGN), top_thickness=2)


def cross(canvas):
    """A two pixel thick white cross, 9 pixels each way, in the middle."""
    left, top = (canvas.width - 9) // 2, (canvas.height - 9) // 2
    for i in range(9):
        for dx in (0, 1):
            canvas.set(left + i + dx, top + i, rgb(WHITE))
            canvas.set(left + 8 - i + dx, top + i, rgb(WHITE))
    return canvas


def close_icon():
    strip = title_rows()[:CLOSE_SIZE[1]]
    return with_edges(cross(strip_background(*CLOSE_SIZE, strip)), strip)


def close_hot_icon():
    height = CLOSE_SIZE[1]
    bottom = title_rows()[height - 1]
    rows = [mix(rgb(CLOSE_HOT_TOP), bottom, y / (height - 1)) for y in range(height)]
    return cross(strip_background(*CLOSE_SIZE, rows))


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
    app = [app_icon(size) for size in APP_ICON_SIZES]
    return {
        "idb_title_bg.bmp": bmp(strip_background(*TITLE_SIZE, title_rows())),
        "idb_max_pressed.bmp": bmp(button(maximise_sign, pressed=True)),
        "idb_max.bmp": bmp(button(maximise_sign, pressed=False)),
        "idb_min_pressed.bmp": bmp(button(minimise_sign, pressed=True)),
        "idb_min.bmp": bmp(button(minimise_sign, pressed=False)),
        "idb_restore_pressed.bmp": bmp(button(restore_sign, pressed=True)),
        "idb_restore.bmp": bmp(button(restore_sign, pressed=False)),
        "idi_close.ico": ico([close_icon()], 24),
        "idi_close_hot.ico": ico([close_hot_icon()], 24),
        "idi_app.ico": ico(app, 32),
        "quillon.png": png(app[0]),
    }


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                   "images")
    os.makedirs(directory, exist_ok=True)
    for name, data in images().items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
