#!/usr/bin/env python3
"""Draws the program's own images and icons into the given folder.

Every picture is made here from code; nothing is taken from elsewhere.
"""
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, pixel):
    """A 32-bit RGBA PNG whose pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def hive_icon(x, y):
    # an amber hexagon on a dark ring: the program's mark
    cx, cy = x - 15.5, y - 15.5
    inside = abs(cy) <= 13 and abs(cx) * 0.866 + abs(cy) * 0.5 <= 12
    if not inside:
        return (0, 0, 0, 0)
    edge = abs(cy) > 11 or abs(cx) * 0.866 + abs(cy) * 0.5 > 10
    return (60, 40, 10, 255) if edge else (240, 170, 30, 255)


def ico(size, pixel):
    """An icon file holding one PNG image."""
    image = png(size, size, pixel)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "hivekeeper.ico").write_bytes(ico(32, hive_icon))


if __name__ == "__main__":
    main()
