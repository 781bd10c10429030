#!/usr/bin/env python3
"""Writes the game's small drawn sprites into assets/sprite/:

  key.png   a key, white with straight alpha (images tint it: dim for an
            empty slot in the key row, gold for a key held or in flight).

Shapes are signed distances sampled 4x4 per pixel, so edges are smooth.
    python3 content/sprites/make_sprites.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "skins"))
from png import write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "sprite")


def write_sprite(path, size, alpha_at):
    """A white sprite whose alpha is alpha_at averaged over 4x4 samples a pixel."""
    rows = []
    n = 4
    for y in range(size):
        row = bytearray()
        for x in range(size):
            a = 0.0
            for sy in range(n):
                for sx in range(n):
                    a += alpha_at(x + (sx + 0.5) / n, y + (sy + 0.5) / n)
            row += bytes((255, 255, 255, int(round(a / (n * n) * 255))))
        rows.append(row)
    write_png(path, size, size, rows)


def key_inside(px, py, size=128):
    # Drawn lying along +x, then turned 45 degrees so it reads as an icon.
    c = size / 2
    ang = math.radians(45)
    x = (px - c) * math.cos(ang) - (py - c) * math.sin(ang) + c
    y = (px - c) * math.sin(ang) + (py - c) * math.cos(ang) + c
    bow_cx, bow_cy = 34.0, 64.0
    d = math.hypot(x - bow_cx, y - bow_cy)
    if 10.5 <= d <= 27.0:
        return 1.0
    if 52.0 <= x <= 118.0 and 57.0 <= y <= 71.0:  # the shaft
        return 1.0
    if 92.0 <= x <= 102.0 and 71.0 <= y <= 88.0:  # two teeth
        return 1.0
    if 107.0 <= x <= 118.0 and 71.0 <= y <= 84.0:
        return 1.0
    return 0.0


def main():
    os.makedirs(OUT, exist_ok=True)
    write_sprite(os.path.join(OUT, "key.png"), 128, key_inside)


if __name__ == "__main__":
    main()
