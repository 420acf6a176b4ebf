"""The installer's 16 colours and a writer of 16-colour palette PNGs, shared
by the generators of the installer's pictures."""
import os
import re
import struct
import zlib

# The colours are the installer's own table, read from its header: one
# {red, green, blue} row per colour, 6-bit DAC levels, colour index order.
PALETTE_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install", "gfx", "palette.h")


def read_palette(path=PALETTE_HEADER):
    """The 16 colours of the table in `path` as (r, g, b) 6-bit levels."""
    with open(path, encoding="ascii") as f:
        text = f.read()
    table = re.search(r"installer_palette\[PALETTE_COLOURS\]\[3\] = \{(.*?)\};", text, re.S)
    if not table:
        raise ValueError(f"{path}: no installer_palette table")
    rows = re.findall(r"\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\}", table.group(1))
    colours = [tuple(int(v) for v in row) for row in rows]
    if len(colours) != 16 or any(v > 63 for c in colours for v in c):
        raise ValueError(f"{path}: installer_palette is not 16 rows of 6-bit levels")
    return colours


PALETTE6 = read_palette()


def dac_level_8bit(level):
    """A 6-bit DAC level as the monitor shows it, the nearest of 0-255: the
    rule of install/platform/vga/dac_level.h, by which screenshots show the
    same colours."""
    return (level * 255 + 31) // 63


def write_png(path, width, height, pixels):
    """Writes colour indexes (one per pixel, rows top to bottom) as an 8-bit
    palette PNG in the installer's colours."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))
    plte = b"".join(bytes(dac_level_8bit(v) for v in colour) for colour in PALETTE6)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", plte)
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
