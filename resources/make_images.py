#!/usr/bin/env python3
"""Builds the program's icon (.ico) and cursor (.cur) from their pixel maps.

A pixel map is a text file: lines starting with '#' are comments, a line
"hotspot X Y" gives a cursor's hot spot, and the picture is 32 lines of 32
characters. Icon characters name colours of the standard 16-colour palette
(see PALETTE); '.' is transparent. Cursor characters: 'X' black, 'O' white,
'.' transparent.

usage: make_images.py ICON_MAP CURSOR_MAP OUT_ICO OUT_CUR [PNG_DIR]

With PNG_DIR, PNG renderings are written there: the icon at 32, 64, 128 and
256 pixels (tavimel-icon-N.png, whole multiples of its pixels, the sizes of
the desktop's icon themes), the cursor at actual size and eight times
enlarged for review.
"""
import struct
import sys
import zlib

SIZE = 32

# Standard VGA order, so that index = colour number in the icon's table.
PALETTE = [
    ("k", (0, 0, 0)), ("r", (128, 0, 0)), ("g", (0, 128, 0)), ("y", (128, 128, 0)),
    ("b", (0, 0, 128)), ("m", (128, 0, 128)), ("c", (0, 128, 128)), ("s", (192, 192, 192)),
    ("d", (128, 128, 128)), ("R", (255, 0, 0)), ("G", (0, 255, 0)), ("Y", (255, 255, 0)),
    ("B", (0, 0, 255)), ("M", (255, 0, 255)), ("C", (0, 255, 255)), ("W", (255, 255, 255)),
]
INDEX = {ch: i for i, (ch, _) in enumerate(PALETTE)}


def read_map(path):
    rows, hotspot = [], (0, 0)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line.strip():
                continue
            if line.startswith("hotspot"):
                _, x, y = line.split()
                hotspot = (int(x), int(y))
                continue
            rows.append(line)
    if len(rows) != SIZE or any(len(r) != SIZE for r in rows):
        sys.exit(f"{path}: the picture must be {SIZE} lines of {SIZE} characters")
    return rows, hotspot


def and_mask(rows):
    # 1 = transparent; rows bottom-up, each padded to 4 bytes.
    out = b""
    for row in reversed(rows):
        bits = 0
        for ch in row:
            bits = (bits << 1) | (1 if ch == "." else 0)
        out += bits.to_bytes(4, "big")
    return out


def icon_image(rows):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for _, (r, g, b) in PALETTE)
    pixels = b""
    for row in reversed(rows):
        nibbles = [INDEX.get(ch, 0) if ch != "." else 0 for ch in row]
        for i in range(0, SIZE, 2):
            pixels += bytes([(nibbles[i] << 4) | nibbles[i + 1]])
    for ch in "".join(rows):
        if ch != "." and ch not in INDEX:
            sys.exit(f"unknown icon colour {ch!r}")
    return header + table + pixels + and_mask(rows)


def cursor_image(rows):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    table = struct.pack("BBBB", 0, 0, 0, 0) + struct.pack("BBBB", 255, 255, 255, 0)
    pixels = b""
    for row in reversed(rows):
        bits = 0
        for ch in row:
            if ch not in "XO.":
                sys.exit(f"unknown cursor pixel {ch!r}")
            bits = (bits << 1) | (1 if ch == "O" else 0)
        pixels += bits.to_bytes(4, "big")
    return header + table + pixels + and_mask(rows)


def directory(kind, image, colours, field1, field2):
    head = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, colours, 0, field1, field2, len(image), 6 + 16)
    return head + entry + image


ICON_PNG_SIZES = (32, 64, 128, 256)


def png(path, rgba_rows, scale=1):
    rows = [[px for px in row for _ in range(scale)] for row in rgba_rows for _ in range(scale)]
    write_png(path, rows)


def write_png(path, rows):
    """Writes rows of (r, g, b, a) pixels, top row first, as a PNG file."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (5, 6):
        sys.exit(__doc__)
    icon_rows, _ = read_map(argv[1])
    cursor_rows, hotspot = read_map(argv[2])
    with open(argv[3], "wb") as f:
        f.write(directory(1, icon_image(icon_rows), 16, 1, 4))
    with open(argv[4], "wb") as f:
        f.write(directory(2, cursor_image(cursor_rows), 2, hotspot[0], hotspot[1]))
    if len(argv) == 6:
        colour = dict(PALETTE)
        icon = [[(*colour[ch], 255) if ch != "." else (0, 0, 0, 0) for ch in row] for row in icon_rows]
        cur = {"X": (0, 0, 0, 255), "O": (255, 255, 255, 255), ".": (0, 0, 0, 0)}
        cursor = [[cur[ch] for ch in row] for row in cursor_rows]
        for side in ICON_PNG_SIZES:
            png(f"{argv[5]}/tavimel-icon-{side}.png", icon, side // SIZE)
        # Actual size, and eight times as large for a person to review.
        for scale, suffix in ((1, ""), (8, "-x8")):
            png(f"{argv[5]}/def1-cursor{suffix}.png", cursor, scale)


if __name__ == "__main__":
    main(sys.argv)
