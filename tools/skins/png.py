"""A small PNG writer (RGBA, 8 bits per channel), standard library only."""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows):
    """rows: `height` bytes-like rows of width * 4 bytes (RGBA), top row first."""
    raw = bytearray()
    for row in rows:
        if len(row) != width * 4:
            raise ValueError("%s: a row holds %d bytes, not %d" % (path, len(row), width * 4))
        raw.append(0)  # no filter
        raw.extend(row)
    if len(raw) != height * (width * 4 + 1):
        raise ValueError("%s: %d rows, not %d" % (path, len(raw) // (width * 4 + 1), height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", header))
        f.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(_chunk(b"IEND", b""))
