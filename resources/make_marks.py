#!/usr/bin/env python3
"""Writes the two list marks as 16-colour (4 bits per pixel) BMP files from their pixel tables,
or, with --header, the same tables as the C++ header the tests check the painted marks against.

The tables here are the only copy: run this after changing them (python3 resources/make_marks.py);
the build writes the tests' header from them on its own.
"""
import argparse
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


def quoted(rows, per_line):
    lines = []
    for i in range(0, len(rows), per_line):
        lines.append("    " + " ".join(f'"{row}",' for row in rows[i:i + per_line]))
    return "\n".join(lines)


def header():
    palette = ",\n".join("    " + ", ".join(f"0x{colour:06X}" for colour in PALETTE[i:i + 8])
                          for i in range(0, len(PALETTE), 8))
    return f"""#pragma once
// Written by resources/make_marks.py from its tables, the ones the marks' BMP files are made from.
// The two list marks pixel by pixel, one hexadecimal digit a pixel indexing the standard
// 16-colour palette; F, white, is where a painted mark shows the row background.

#include <QRgb>
#include <QStringList>

namespace MarkTables {{

inline constexpr QRgb kPalette[16] = {{
{palette},
}};

inline const QStringList kBall = {{
{quoted(BALL, 5)}
}};

inline const QStringList kKey = {{
{quoted(KEY, 4)}
}};

}}  // namespace MarkTables
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--header", metavar="PATH", help="write the C++ header to PATH instead")
    arguments = parser.parse_args()
    if arguments.header:
        with open(arguments.header, "w") as f:
            f.write(header())
        return
    here = os.path.dirname(os.path.abspath(__file__))
    for name, rows in (("ball.bmp", BALL), ("key.bmp", KEY)):
        with open(os.path.join(here, name), "wb") as f:
            f.write(bmp4(rows))


if __name__ == "__main__":
    main()
