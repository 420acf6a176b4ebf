#!/usr/bin/env python3
"""Draws the installer's background tile and banner as 16-colour palette PNGs.

Run from anywhere: python3 make_pictures.py [OUTPUT_DIR]. The output is the
same on every run (a fixed seed drives the stone texture), so the committed
PNGs can be checked against it.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from palette_png import write_png  # noqa: E402

DARK_RED, RED, MID_RED, BRIGHT_RED = 0, 1, 2, 3
GREY1, GREY2, GREY3, GREY4 = 4, 5, 6, 7
DARK_GREEN, GREEN, BLACK, YELLOW, LEAF, SCARLET, BLUE, WHITE = 8, 9, 10, 11, 12, 13, 14, 15


def background_tile():
    """Red stone blocks in four courses; 56-pixel blocks line up across the
    quarter-tile shift between rows of tiles, so the wall has no seams."""
    width, height = 448, 76
    rng = random.Random(1994)
    course = 19
    block = 56
    pixels = [0] * (width * height)
    shades = {}
    for c in range(4):
        for b in range(width // block + 1):
            shades[(c, b)] = rng.choice((RED, RED, MID_RED, DARK_RED))
    for y in range(height):
        c = y // course
        yin = y % course
        offset = (block // 2) * (c % 2)
        for x in range(width):
            xs = (x + offset) % width
            b = xs // block
            xin = xs % block
            if yin == course - 1 or xin == block - 1:
                colour = BLACK
            elif yin == 0 or xin == 0:
                colour = MID_RED if shades[(c, b % (width // block))] != MID_RED else BRIGHT_RED
            elif yin == course - 2 or xin == block - 2:
                colour = DARK_RED
            else:
                colour = shades[(c, b % (width // block))]
                grain = rng.random()
                if grain < 0.06:
                    colour = DARK_RED
                elif grain < 0.09:
                    colour = MID_RED if colour != MID_RED else BRIGHT_RED
            pixels[y * width + x] = colour
    return width, height, pixels


def banner():
    """An emblem of two crossed flags on golden poles over a green plaque."""
    width, height = 128, 64
    pixels = [DARK_GREEN] * (width * height)

    def put(x, y, colour):
        if 0 <= x < width and 0 <= y < height:
            pixels[y * width + x] = colour

    # The plaque: a double frame with cut corners.
    for y in range(height):
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            corner = min(x, width - 1 - x) + min(y, height - 1 - y)
            if corner < 6:
                put(x, y, BLACK)
            elif edge == 0 or corner == 6:
                put(x, y, BLACK)
            elif edge == 1 or corner == 7:
                put(x, y, YELLOW)
            elif edge == 3:
                put(x, y, GREEN)

    def pole(x0, y0, x1, y1):
        steps = 400
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            for dx in (-1, 0, 1):
                put(int(round(x)) + dx, int(round(y)), YELLOW if dx < 1 else BRIGHT_RED)
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                if dx * dx + dy * dy <= 5:
                    put(int(round(x1)) + dx, int(round(y1)) + dy, YELLOW if dx + dy < 2 else WHITE)

    def flag(px, py, direction, length, depth, pattern):
        """A waving flag hung from the pole top (px, py), flying left (-1) or right (+1)."""
        samples = 4 * length
        for i in range(samples):
            u = i / samples
            wave = 3.0 * math.sin(u * math.pi * 1.6)
            for j in range(4 * depth):
                v = j / (4 * depth)
                x = px + direction * u * length
                y = py + 2 + v * depth + wave + u * 4
                colour = pattern(u, v)
                if math.cos(u * math.pi * 1.6) < -0.55 and colour not in (WHITE, YELLOW):
                    colour = shade(colour)
                put(int(x), int(y), colour)

    def shade(colour):
        return {SCARLET: MID_RED, WHITE: GREY4}.get(colour, colour)

    def cross_pattern(u, v):
        # White cross on scarlet.
        if abs(v - 0.5) < 0.11 or abs(u - 0.33) < 0.07:
            return WHITE
        return SCARLET

    def star_pattern(u, v):
        # Blue field with a yellow band and a white border at the fly.
        if u > 0.9:
            return WHITE
        if abs(v - 0.5) < 0.16:
            return YELLOW
        return BLUE

    pole(30, 58, 82, 9)
    pole(98, 58, 46, 9)
    flag(46, 9, -1, 36, 22, star_pattern)
    flag(82, 9, +1, 36, 22, cross_pattern)
    # A medallion where the poles cross.
    for dy in range(-5, 6):
        for dx in range(-5, 6):
            d = dx * dx + dy * dy
            if d <= 25:
                put(64 + dx, 26 + dy, BLACK if d > 18 else YELLOW if d > 6 else SCARLET)
    return width, height, pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, picture in (("background_tile.png", background_tile()), ("banner.png", banner())):
        width, height, pixels = picture
        write_png(os.path.join(out, name), width, height, pixels)


if __name__ == "__main__":
    main()
