#!/usr/bin/env python3
"""Writes an uncompressed 24-bit BMP file (the screen as showcase.exe
captures it) as a PNG file.

usage: bmp_to_png.py BMP PNG
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from make_images import write_png  # noqa: E402


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    with open(argv[1], "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        sys.exit(f"{argv[1]}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        sys.exit(f"{argv[1]}: not an uncompressed 24-bit BMP file")
    stride = (width * 3 + 3) & ~3
    # Bottom-up rows of blue, green, red.
    rows = []
    for y in reversed(range(abs(height))) if height > 0 else range(-height):
        row = data[offset + y * stride: offset + y * stride + width * 3]
        rows.append([(row[i + 2], row[i + 1], row[i], 255) for i in range(0, width * 3, 3)])
    write_png(argv[2], rows)


if __name__ == "__main__":
    main(sys.argv)
