#!/usr/bin/env python3
"""Writes the two list marks as 16-colour (4 bits per pixel) BMP files from their pixel tables.

The tables are the source of truth; run this after changing them:  python3 resources/make_marks.py
"""
import os
import struct

# The standard 16-colour palette, indexed by one hexadecimal digit.
PALETTE = [
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
]

BALL = [
    "FFFFFFFFFFFFF",
    "FFF800008FFFF",
    "FF00000000FFF",
    "F80EF0000C8FF",
    "F00FE000CC0FF",
    "F0000000CC0FF",
    "F000000CEC08F",
    "F00000CEEC08F",
    "F800CCEEC088F",
    "FF0CCCCC0088F",
    "FFF800008888F",
    "FFFFFF88888FF",
    "FFFFFFFFFFFFF",
]

KEY = [
    "F788888FFFFFFFFFFFF",
    "70FFFF8FFFFFFFFFFFF",
    "0BB8BF8888888888888",
    "0B30BBBBBBBBBBBBBB8",
    "0B30BB333333333330F",
    "03B3BB800B0B0B000FF",
    "7033338F707070FFFFF",
    "F700008FF7F7F7FFFFF",
]


def bmp4(rows):
    width, height = len(rows[0]), len(rows)
    stride = ((width + 1) // 2 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):  # BMP rows run bottom-up
        digits = row + ("0" if width % 2 else "")
        packed = bytes(int(digits[i], 16) << 4 | int(digits[i + 1], 16)
                       for i in range(0, len(digits), 2))
        pixels += packed + b"\0" * (stride - len(packed))
    palette = b"".join(struct.pack("<BBBB", c & 0xFF, c >> 8 & 0xFF, c >> 16, 0) for c in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 3780, 3780, 16, 16)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, rows in (("ball.bmp", BALL), ("key.bmp", KEY)):
        with open(os.path.join(here, name), "wb") as f:
            f.write(bmp4(rows))


if __name__ == "__main__":
    main()
