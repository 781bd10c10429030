"""A small PNG writer (RGB or RGBA, 8 bits per channel), standard library only;
the content and tool scripts that draw pictures share it."""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows, channels=4, level=9):
    """rows: `height` bytes-like rows of width * channels bytes (4: RGBA, 3: RGB),
    top row first; level: the zlib compression level."""
    if channels not in (3, 4):
        raise ValueError("%s: %d channels; RGB (3) or RGBA (4)" % (path, channels))
    stride = width * channels
    raw = bytearray()
    for row in rows:
        if len(row) != stride:
            raise ValueError("%s: a row holds %d bytes, not %d" % (path, len(row), stride))
        raw.append(0)  # no filter
        raw.extend(row)
    if len(raw) != height * (stride + 1):
        raise ValueError("%s: %d rows, not %d" % (path, len(raw) // (stride + 1), height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if channels == 4 else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(_chunk(b"IHDR", header))
        f.write(_chunk(b"IDAT", zlib.compress(bytes(raw), level)))
        f.write(_chunk(b"IEND", b""))
