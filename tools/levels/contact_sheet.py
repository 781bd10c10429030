#!/usr/bin/env python3
"""Tiles level screenshots into one picture, each scaled down, so a whole
run of levels can be looked at together:
    python3 tools/levels/contact_sheet.py OUT.png COLUMNS WIDTH IN.png...
WIDTH is the width of one tile in pixels. Reads and writes 8-bit RGB and
RGBA PNGs with nothing but the standard library."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skins"))
from png import write_png  # noqa: E402


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(path + ": only 8-bit RGB or RGBA")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    # To RGB rows.
    if bpp == 4:
        rows = [bytes(b for i, b in enumerate(r) if i % 4 != 3) for r in rows]
    return width, height, rows


def scaled(width, height, rows, tw):
    """Nearest-pixel scaling to tile width tw."""
    th = max(1, height * tw // width)
    out = []
    for y in range(th):
        src = rows[y * height // th]
        out.append(b"".join(src[(x * width // tw) * 3:(x * width // tw) * 3 + 3] for x in range(tw)))
    return tw, th, out


def main(argv):
    out, cols, tw, files = argv[1], int(argv[2]), int(argv[3]), argv[4:]
    tiles = [scaled(*read_png(f), tw) for f in files]
    th = max(t[1] for t in tiles)
    nrows = (len(tiles) + cols - 1) // cols
    gap = 4
    W, H = cols * (tw + gap), nrows * (th + gap)
    canvas = [bytearray(b"\x40" * (W * 3)) for _ in range(H)]
    for i, (w, h, rows) in enumerate(tiles):
        ox, oy = (i % cols) * (tw + gap), (i // cols) * (th + gap)
        for y in range(h):
            canvas[oy + y][ox * 3:(ox + w) * 3] = rows[y]
    write_png(out, W, H, [bytes(r) for r in canvas], channels=3, level=6)


if __name__ == "__main__":
    main(sys.argv)
