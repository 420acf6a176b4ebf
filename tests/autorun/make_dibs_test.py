#!/usr/bin/env python3
"""The picture converter: shared colour table, exact colours where they fit,
and a clear message naming the file for bad input."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "make_dibs.py"


def png(path, width, height, pixel, depth=8, colour_type=2, interlace=0, cut=0):
    raw = bytearray()
    for y in range(height):
        raw.append(1 if y % 2 else 0)  # some rows with the Sub filter
        row = [pixel(x, y) for x in range(width)]
        flat = bytearray(b for px in row for b in px)
        if y % 2:
            flat = bytearray((flat[i] - (flat[i - 3] if i >= 3 else 0)) & 0xFF for i in range(len(flat)))
        raw += flat

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0,
                                                                 interlace))
            + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data[:len(data) - cut] if cut else data)


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height, _, bits = struct.unpack("<iiHH", data[18:30])
    table = [tuple(data[54 + 4 * i:54 + 4 * i + 3][::-1]) for i in range(256)]
    stride = (width + 3) & ~3
    rows = [data[1078 + (height - 1 - y) * stride:][:width] for y in range(height)]
    return bits, table, [[table[i] for i in row] for row in rows]


class Converter(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.icon = self.path("icon.png")
        png(self.icon, 32, 32, lambda x, y: (x * 8, y * 8, 99, 255 if x > 2 else 0), colour_type=6)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_tool(self, *pictures, icon=None):
        return subprocess.run([sys.executable, TOOL, self.dir, *pictures, "--icon", icon or self.icon],
                              capture_output=True, text=True)

    def test_many_colours_share_one_table_and_few_colours_stay_exact(self):
        busy, plain = self.path("busy.png"), self.path("plain.png")
        png(busy, 60, 40, lambda x, y: (x * 4, y * 6, (x * y) % 256))
        plain_colours = [(200, 10, 10), (10, 200, 10), (10, 10, 200), (255, 255, 255)]
        png(plain, 16, 8, lambda x, y: plain_colours[(x + y) % 4])
        result = self.run_tool(busy, plain)
        self.assertEqual(result.returncode, 0, result.stderr)
        bits1, table1, pixels1 = read_bmp(self.path("bitmap1.bmp"))
        bits2, table2, pixels2 = read_bmp(self.path("bitmap2.bmp"))
        self.assertEqual((bits1, bits2), (8, 8))
        self.assertEqual(table1, table2)
        for y in range(8):
            for x in range(16):
                self.assertEqual(pixels2[y][x], plain_colours[(x + y) % 4], (x, y))
        worst = max(max(abs(a - b) for a, b in zip(pixels1[y][x], (x * 4, y * 6, (x * y) % 256)))
                    for y in range(40) for x in range(60))
        self.assertLess(worst, 48)

    def test_bad_input_names_the_file_and_fails(self):
        good = self.path("good.png")
        png(good, 4, 4, lambda x, y: (1, 2, 3))
        with open(self.path("text.png"), "w") as f:
            f.write("not a picture")
        png(self.path("short.png"), 8, 8, lambda x, y: (x, y, 0), cut=30)
        png(self.path("deep.png"), 4, 4, lambda x, y: (0, 0, 0, 0, 0, 0), depth=16)
        png(self.path("laced.png"), 4, 4, lambda x, y: (1, 1, 1), interlace=1)
        png(self.path("big_icon.png"), 48, 48, lambda x, y: (1, 1, 1, 255), colour_type=6)
        cases = [
            ("text.png", None), ("short.png", None), ("deep.png", None), ("laced.png", None),
            ("missing.png", None), (None, "big_icon.png"),
        ]
        for picture, icon in cases:
            with self.subTest(picture=picture, icon=icon):
                named = self.path(picture or icon)
                result = self.run_tool(named if picture else good, icon=self.path(icon) if icon else None)
                self.assertEqual(result.returncode, 1)
                self.assertIn(named, result.stderr)


if __name__ == "__main__":
    unittest.main()
