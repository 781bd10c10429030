#!/usr/bin/env python3
"""Writes assets/Image/bg_pattern.png: the soft dots that drift over the
background. One tile holds two dots on a diagonal, so the repeated texture
reads as an even lattice. White with straight alpha; the material tints it.

    python3 content/patterns/make_bg_pattern.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "skins"))
from png import write_png  # noqa: E402

SIZE = 128
RADIUS = 11.0
EDGE = 1.5  # soft rim in pixels, so the dots stay round when minified
ALPHA = 0.30
CENTRES = [(32.0, 32.0), (96.0, 96.0)]


def alpha_at(x, y):
    a = 0.0
    for cx, cy in CENTRES:
        # the nearest copy of the dot across the tile's edges
        dx = min(abs(x - cx), SIZE - abs(x - cx))
        dy = min(abs(y - cy), SIZE - abs(y - cy))
        d = math.hypot(dx, dy)
        a = max(a, min(1.0, max(0.0, (RADIUS + EDGE - d) / (2 * EDGE))))
    return a * ALPHA


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            a = alpha_at(x + 0.5, y + 0.5)
            row += bytes((255, 255, 255, int(round(a * 255))))
        rows.append(row)
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "assets", "Image", "bg_pattern.png")
    write_png(out, SIZE, SIZE, rows)


if __name__ == "__main__":
    main()
