#!/usr/bin/env python3
"""Draws the images of the image tests into the given folder."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "resources" / "program"))
from make_images import png  # noqa: E402


def test_pattern(x, y):
    # left half red, right half blue, bottom row green: each draw mode shows where it put what
    if y == 7:
        return (0, 200, 0, 255)
    return (220, 20, 30, 255) if x < 8 else (20, 40, 220, 255)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    (out / "test_pattern.png").write_bytes(png(16, 8, test_pattern))
    (out / "empty.png").write_bytes(b"")
    (out / "corrupt.png").write_bytes(b"\x89PNG\r\n\x1a\nthis is not a picture")
    # a whole header (16 x 8) before pixel data that is no picture: its size is known before
    # any decoder runs, and only a decoder finds it broken
    header = png(16, 8, test_pattern)[:33]
    (out / "broken_pixels.png").write_bytes(header + b"\x00\x00\x00\x10IDAT" + b"not the pixels!!" + b"\0" * 4)


if __name__ == "__main__":
    main()
