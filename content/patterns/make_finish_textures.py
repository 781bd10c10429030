#!/usr/bin/env python3
"""Writes the textures of the designed levels' plank finishes into assets/Image:
finish_grain.png (wood grain running left to right), finish_grain_v.png (the
same running up, for posts) and finish_stone.png (mottled stone). Grey, light
(0.8 to 1), seamless; the material's colour tints them, and the level generator
(tools/levels/make_levels.py) scales them to each piece so they keep one size.

    python3 content/patterns/make_finish_textures.py
"""
import math
import os
import sys
import random

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "skins"))
from png import write_png  # noqa: E402

SIZE = 128
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "assets", "Image")
TAU = 2 * math.pi


def grain(x, y):
    # Six bands down the tile, each wavering across it; every frequency is a
    # whole number of cycles per tile so the edges meet.
    u, v = x / SIZE, y / SIZE
    w = 6 * v + 0.07 * math.sin(TAU * u + 0.7) + 0.03 * math.sin(TAU * 3 * u + 2.1)
    band = 0.5 + 0.5 * math.sin(TAU * w)
    fine = 0.5 + 0.5 * math.sin(TAU * (23 * v + 0.15 * math.sin(TAU * 2 * u)))
    return 1.0 - 0.13 * band ** 3 - 0.04 * fine


def stone_field(seed):
    rnd = random.Random(seed)
    # Waves in many directions add up to soft blotches rather than stripes.
    waves = []
    while len(waves) < 14:
        fx, fy = rnd.randint(-5, 5), rnd.randint(-5, 5)
        if fx or fy:
            waves.append((fx, fy, rnd.uniform(0, TAU), rnd.uniform(0.3, 1.0) / math.hypot(fx, fy) ** 0.5))
    speckle = [[rnd.random() for _ in range(SIZE)] for _ in range(SIZE)]
    total = sum(a for *_, a in waves)

    def at(x, y):
        u, v = x / SIZE, y / SIZE
        m = sum(a * math.sin(TAU * (fx * u + fy * v) + p) for fx, fy, p, a in waves) / total
        s = speckle[y][x]
        dot = -0.06 if s < 0.05 else (0.03 if s > 0.96 else 0.0)
        return 0.9 + 0.2 * m + dot
    return at


def png(path, value):
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            g = int(round(max(0.0, min(1.0, value(x, y))) * 255))
            row += bytes((g, g, g))
        rows.append(row)
    write_png(path, SIZE, SIZE, rows, channels=3)
    print(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "finish_grain.png"), grain)
    png(os.path.join(OUT, "finish_grain_v.png"), lambda x, y: grain(y, x))
    png(os.path.join(OUT, "finish_stone.png"), stone_field(7))


if __name__ == "__main__":
    main()
