#!/usr/bin/env python3
"""Turns the autorun's PNG pictures into its resource files.

  make_dibs.py OUT_DIR BITMAP.png... --icon ICON.png

Every BITMAP.png becomes OUT_DIR/bitmapN.bmp (N counting from 1): an 8-bit
BI_RGB bitmap with a 256-entry colour table that is one and the same for all
of them, since the window builds a single palette from the first picture and
blits every other one against it.  ICON.png (32x32, alpha marks the
transparent pixels) becomes OUT_DIR/icon.ico with one 16-colour image.
"""
import struct
import sys
import zlib


class BadPicture(Exception):
    pass


def read_png(path):
    """Returns (width, height, rows of (r, g, b, a) tuples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise BadPicture("not a PNG file")
    pos, idat, head, plte = 8, bytearray(), None, b""
    while pos + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise BadPicture("truncated chunk")
        if tag == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif tag == b"PLTE":
            plte = body
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
        pos += 12 + length
    if head is None:
        raise BadPicture("no IHDR chunk")
    width, height, depth, colour_type, _, _, interlace = head
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or interlace != 0:
        raise BadPicture("only 8-bit non-interlaced PNG files are supported")
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as e:
        raise BadPicture("bad image data: %s" % e)
    stride = width * channels
    if len(raw) != (stride + 1) * height:
        raise BadPicture("image data has the wrong size")
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        unfilter(kind, line, prev, channels)
        rows.append(to_rgba(line, colour_type, plte, width))
        prev = line
    return width, height, rows


def unfilter(kind, line, prev, bpp):
    if kind == 0:
        return
    for i in range(len(line)):
        left = line[i - bpp] if i >= bpp else 0
        up = prev[i]
        corner = prev[i - bpp] if i >= bpp else 0
        if kind == 1:
            add = left
        elif kind == 2:
            add = up
        elif kind == 3:
            add = (left + up) // 2
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            add = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
        else:
            raise BadPicture("unknown row filter %d" % kind)
        line[i] = (line[i] + add) & 0xFF


def to_rgba(line, colour_type, plte, width):
    if colour_type == 0:
        return [(v, v, v, 255) for v in line]
    if colour_type == 4:
        return [(line[2 * i], line[2 * i], line[2 * i], line[2 * i + 1]) for i in range(width)]
    if colour_type == 2:
        return [(line[3 * i], line[3 * i + 1], line[3 * i + 2], 255) for i in range(width)]
    if colour_type == 6:
        return [tuple(line[4 * i:4 * i + 4]) for i in range(width)]
    out = []
    for v in line:
        if 3 * v + 3 > len(plte):
            raise BadPicture("palette index out of range")
        out.append((plte[3 * v], plte[3 * v + 1], plte[3 * v + 2], 255))
    return out


def median_cut(weights, size):
    """weights: {(r, g, b): weight}.  Returns (palette, {colour: index})."""
    boxes = [list(weights)]
    def extent(box):
        return max(max(c[k] for c in box) - min(c[k] for c in box) for k in range(3))
    while len(boxes) < size:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: extent(b) * sum(weights[c] for c in b) ** 0.5)
        boxes.remove(box)
        axis = max(range(3), key=lambda k: max(c[k] for c in box) - min(c[k] for c in box))
        box.sort(key=lambda c: c[axis])
        half, run, cut = sum(weights[c] for c in box) / 2, 0.0, 1
        for i, c in enumerate(box[:-1]):
            run += weights[c]
            cut = i + 1
            if run >= half:
                break
        boxes += [box[:cut], box[cut:]]
    palette, index = [], {}
    for n, box in enumerate(boxes):
        total = sum(weights[c] for c in box)
        palette.append(tuple(int(round(sum(c[k] * weights[c] for c in box) / total)) for k in range(3)))
        for c in box:
            index[c] = n
    while len(palette) < size:
        palette.append((0, 0, 0))
    return palette, index


def colour_weights(pictures, share):
    """Each picture counts with its share of the total, whatever its size."""
    weights = {}
    for (width, height, rows), part in zip(pictures, share):
        unit = part / (width * height)
        for row in rows:
            for r, g, b, _ in row:
                weights[(r, g, b)] = weights.get((r, g, b), 0.0) + unit
    return weights


def dib_header(width, height, bits, colours, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 2835, 2835, colours, colours)


def colour_table(palette):
    return b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)


def write_bmp(path, picture, palette, index):
    width, height, rows = picture
    stride = (width + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        pixels += bytes(index[(r, g, b)] for r, g, b, _ in row)
        pixels += bytes(stride - width)
    info = dib_header(width, height, 8, 256, len(pixels)) + colour_table(palette)
    offset = 14 + len(info)
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        out.write(info + pixels)


def write_ico(path, picture):
    width, height, rows = picture
    if (width, height) != (32, 32):
        raise BadPicture("the icon must be 32x32")
    opaque = {}
    for row in rows:
        for r, g, b, a in row:
            if a >= 128:
                opaque[(r, g, b)] = opaque.get((r, g, b), 0) + 1
    palette, index = median_cut(opaque or {(0, 0, 0): 1}, 16)
    colours, mask = bytearray(), bytearray()
    for row in reversed(rows):
        nibbles = [index[(r, g, b)] if a >= 128 else 0 for r, g, b, a in row]
        colours += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2))
        bits = 0
        for i, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits |= 1 << (31 - i)
        mask += struct.pack(">I", bits)
    image = dib_header(32, 64, 4, 16, len(colours) + len(mask)) + colour_table(palette) + colours + mask
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1))
        out.write(struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22))
        out.write(image)


def main(argv):
    if "--icon" not in argv or len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    at = argv.index("--icon")
    out_dir, sources, icon = argv[1], argv[2:at], argv[at + 1]
    current = None
    try:
        pictures = []
        for current in sources:
            pictures.append(read_png(current))
        # The background gets half of the table's weight; the small faces
        # share the rest so their bevels keep distinct colours.
        share = [0.5] + [0.5 / max(1, len(pictures) - 1)] * (len(pictures) - 1)
        palette, index = median_cut(colour_weights(pictures, share), 256)
        for n, picture in enumerate(pictures, 1):
            write_bmp("%s/bitmap%d.bmp" % (out_dir, n), picture, palette, index)
        current = icon
        write_ico(out_dir + "/icon.ico", read_png(icon))
    except (OSError, BadPicture) as e:
        sys.stderr.write("make_dibs: %s: %s\n" % (current, e))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
