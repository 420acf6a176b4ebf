"""The installer's 16 colours and a writer of 16-colour palette PNGs, shared
by the generators of the installer's pictures."""
import struct
import zlib

# The installer's colours as 6-bit DAC values, colour index order.
PALETTE6 = [
    (19, 0, 0), (27, 0, 0), (36, 0, 0), (45, 0, 0),
    (15, 15, 15), (25, 25, 25), (36, 36, 36), (47, 47, 47),
    (0, 30, 22), (0, 43, 32), (0, 0, 0), (63, 63, 0),
    (0, 52, 0), (63, 0, 0), (0, 0, 63), (63, 63, 63),
]


def write_png(path, width, height, pixels):
    """Writes colour indexes (one per pixel, rows top to bottom) as an 8-bit
    palette PNG in the installer's colours."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(pixels[y * width:(y + 1) * width]) for y in range(height))
    plte = b"".join(bytes((r << 2 | r >> 4, g << 2 | g >> 4, b << 2 | b >> 4)) for r, g, b in PALETTE6)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", plte)
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
