#!/usr/bin/env python3
"""Draws the four flags of the installer's language buttons as 16-colour
palette PNGs, 64 by 32, each inside a thin dark frame.

Run from anywhere: python3 make_flags.py [OUTPUT_DIR]. The output is the same
on every run, so the committed PNGs can be checked against it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from palette_png import write_png  # noqa: E402

BLACK, YELLOW, GREEN, RED, BLUE, WHITE = 10, 11, 12, 13, 14, 15
WIDTH, HEIGHT = 64, 32


def framed(colour_at):
    """The flag's field from colour_at(x, y) over the inner 62 by 30 pixels,
    with a one-pixel black frame round it."""
    pixels = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            inside = 0 < x < WIDTH - 1 and 0 < y < HEIGHT - 1
            pixels.append(colour_at(x - 1, y - 1) if inside else BLACK)
    return pixels


def union_flag(x, y):
    w, h = WIDTH - 2, HEIGHT - 2
    cx, cy = (w - 1) / 2, (h - 1) / 2
    if abs(x - cx) <= 2.5 or abs(y - cy) <= 2.5:
        return RED
    if abs(x - cx) <= 5 or abs(y - cy) <= 5:
        return WHITE
    # The diagonals: a red band inside a wider white one.
    u, v = x - cx, (y - cy) * w / h
    if min(abs(u - v), abs(u + v)) <= 2:
        return RED
    if min(abs(u - v), abs(u + v)) <= 5:
        return WHITE
    return BLUE


def tricolour(left, middle, right):
    third = (WIDTH - 2) / 3
    return lambda x, y: left if x < third else middle if x < 2 * third else right


def spain(x, y):
    h = HEIGHT - 2
    return YELLOW if h / 4 <= y < 3 * h / 4 else RED


FLAGS = {
    "uk.png": union_flag,
    "france.png": tricolour(BLUE, WHITE, RED),
    "spain.png": spain,
    "italy.png": tricolour(GREEN, WHITE, RED),
}


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, colour_at in FLAGS.items():
        write_png(os.path.join(out_dir, name), WIDTH, HEIGHT, framed(colour_at))


if __name__ == "__main__":
    main()
