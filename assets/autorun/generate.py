#!/usr/bin/env python3
"""Draws the autorun's pictures: the background (494x352), the three button
faces (128x24: pressed, normal, disabled) and the 32x32 icon.

The output is deterministic, so running it again reproduces the committed
PNG files byte for byte.  Usage: generate.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

BG_W, BG_H = 494, 352
FACE_W, FACE_H = 128, 24
HORIZON = 236


def write_png(path, width, height, rows, alpha=False):
    """rows: list of lists of (r, g, b) or (r, g, b, a) tuples."""
    colour_type = 6 if alpha else 2
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px)
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", head))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Lcg:
    """A fixed pseudo-random sequence, so the stars land in the same places every run."""
    def __init__(self, seed):
        self.state = seed

    def next(self, bound):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % bound


# 5x7 capitals for the title; '#' is ink.
GLYPHS = {
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
}


def ridge(x, base, parts):
    return base + sum(amp * math.sin(x * freq + phase) for amp, freq, phase in parts)


def draw_background():
    sky_top, sky_mid, sky_low = (14, 16, 48), (70, 44, 96), (236, 128, 64)
    far_ridge = [(14, 0.021, 0.4), (7, 0.057, 1.9), (3, 0.13, 0.2)]
    near_ridge = [(18, 0.012, 2.2), (6, 0.045, 0.7), (2, 0.21, 1.3)]
    moon_x, moon_y, moon_r = 404, 74, 26
    img = [[(0, 0, 0)] * BG_W for _ in range(BG_H)]
    for y in range(BG_H):
        for x in range(BG_W):
            if y < HORIZON:
                t = y / HORIZON
                c = mix(sky_top, sky_mid, t / 0.6) if t < 0.6 else mix(sky_mid, sky_low, (t - 0.6) / 0.4)
                d = math.hypot(x - moon_x, y - moon_y)
                if d < moon_r:
                    shade = 1.0 - 0.25 * ((x - moon_x + moon_r) / (2 * moon_r))
                    c = mix((170, 170, 150), (250, 244, 214), shade)
                elif d < moon_r * 2.4:
                    c = mix(c, (200, 190, 170), 0.35 * (1 - (d - moon_r) / (moon_r * 1.4)) ** 2)
                if y > ridge(x, 178, far_ridge):
                    c = mix((58, 48, 92), (92, 70, 110), (y - 150) / 90)
                if y > ridge(x, 214, near_ridge):
                    c = mix((30, 26, 52), (44, 36, 64), (y - 190) / 50)
            else:
                t = (y - HORIZON) / (BG_H - HORIZON)
                c = mix((150, 84, 70), (16, 22, 52), t ** 0.6)
                band = math.sin(y * 1.7 + x * 0.05) * 0.5 + 0.5
                reflect = max(0.0, 1 - abs(x - moon_x) / (22 + 60 * t))
                c = mix(c, (246, 222, 170), reflect * band * (1 - t) * 0.8)
            img[y][x] = c
    rand = Lcg(0x4B45)
    for _ in range(140):
        x, y = rand.next(BG_W), rand.next(150)
        if math.hypot(x - moon_x, y - moon_y) > moon_r * 2.5:
            img[y][x] = mix(img[y][x], (255, 250, 230), 0.4 + rand.next(60) / 100)
    draw_cliff_and_tower(img)
    draw_title(img, "KESTRANE", 14, 22, 6)
    return img


def draw_cliff_and_tower(img):
    rock_dark, rock_light = (24, 18, 30), (66, 48, 58)
    for x in range(300, BG_W):
        top = 200 - (x - 300) * 0.35 + 6 * math.sin(x * 0.09)
        for y in range(int(top), BG_H):
            edge = min(1.0, (y - top) / 40)
            img[y][x] = mix(rock_light, rock_dark, edge * 0.6 + 0.2 * math.sin(x * 0.7 + y * 0.3) ** 2)
    # A watchtower on the cliff, with one lit window.
    tx, ty, tw, th = 436, 92, 26, 80
    for y in range(ty, ty + th):
        for x in range(tx, tx + tw):
            img[y][x] = mix((20, 16, 26), (48, 38, 50), (x - tx) / tw)
    for x in range(tx - 4, tx + tw + 4):
        for y in range(ty - 8, ty):
            if (x - tx + 4) % 8 < 5:
                img[y][x] = (22, 18, 28)
    for y in range(ty - 30, ty - 8):
        half = (y - (ty - 30)) * (tw + 8) // 44
        for x in range(tx + tw // 2 - half, tx + tw // 2 + half):
            img[y][x] = (40, 22, 36)
    for y in range(ty + 20, ty + 30):
        for x in range(tx + 10, tx + 16):
            img[y][x] = (255, 208, 96)


def draw_title(img, text, left, top, scale):
    ink, rim, shadow = (250, 210, 110), (120, 70, 30), (10, 8, 24)
    for offset, colour in ((3, shadow), (0, None)):
        x0 = left + offset
        for ch in text:
            glyph = GLYPHS[ch]
            for gy, line in enumerate(glyph):
                for gx, cell in enumerate(line):
                    if cell != "#":
                        continue
                    for dy in range(scale):
                        for dx in range(scale):
                            x, y = x0 + gx * scale + dx, top + offset + gy * scale + dy
                            if colour is not None:
                                img[y][x] = colour
                            else:
                                below = gy + 1 == len(glyph) or glyph[gy + 1][gx] != "#"
                                rim_row = below and dy == scale - 1
                                img[y][x] = rim if rim_row else mix(rim, ink, 0.4 + 0.6 * (1 - gy / 7))
            x0 += 6 * scale


def draw_face(top_colour, bottom_colour, light, dark, sunken):
    img = []
    for y in range(FACE_H):
        row = []
        for x in range(FACE_W):
            c = mix(top_colour, bottom_colour, y / (FACE_H - 1))
            outer = x == 0 or y == 0 or x == FACE_W - 1 or y == FACE_H - 1
            inner = x == 1 or y == 1 or x == FACE_W - 2 or y == FACE_H - 2
            if outer:
                c = (200, 160, 80)
            elif inner:
                upper_left = x == 1 or y == 1
                c = (dark if upper_left else light) if sunken else (light if upper_left else dark)
            row.append(c)
        img.append(row)
    return img


def draw_icon():
    img = []
    for y in range(32):
        row = []
        for x in range(32):
            d = abs(x - 15.5) + abs(y - 15.5)
            if d > 15.5:
                row.append((0, 0, 0, 0))
            elif d > 13.5:
                row.append((240, 200, 96, 255))
            else:
                row.append((24, 40, 104, 255))
        img.append(row)
    glyph = GLYPHS["K"]
    for gy, line in enumerate(glyph):
        for gx, cell in enumerate(line):
            if cell == "#":
                for dy in range(2):
                    for dx in range(2):
                        img[9 + gy * 2 + dy][11 + gx * 2 + dx] = (255, 255, 255, 255)
    return img


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(out, "background.png"), BG_W, BG_H, draw_background())
    faces = {
        "face_pressed.png": draw_face((18, 34, 60), (30, 54, 90), (120, 150, 190), (8, 14, 30), True),
        "face_normal.png": draw_face((52, 86, 136), (24, 44, 78), (140, 170, 210), (10, 18, 40), False),
        "face_disabled.png": draw_face((64, 64, 68), (52, 52, 56), (96, 96, 100), (36, 36, 40), False),
    }
    for name, img in faces.items():
        write_png(os.path.join(out, name), FACE_W, FACE_H, img)
    write_png(os.path.join(out, "icon.png"), 32, 32, draw_icon(), alpha=True)


if __name__ == "__main__":
    main()
