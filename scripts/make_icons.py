#!/usr/bin/env python3
"""Draws the music panel's button icons into content/sprites/ (64 x 64 RGBA PNG).

    scripts/make_icons.py            writes play.png (a triangle) and pause.png (two bars)

Nothing is downloaded and no imaging library is needed: the pictures are computed pixel by
pixel (edges smoothed by 4 x 4 supersampling) and written with zlib, so running the script
again gives the same bytes.
"""
import os
import struct
import zlib

SIZE = 64
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sprites")


def play(x, y):
    # A triangle pointing right, (20, 14) (20, 50) (50, 32): a little right of the middle,
    # where the eye expects its weight.
    return x >= 20 and abs(y - 32) <= (50 - x) * 18 / 30


def pause(x, y):
    return 14 <= y <= 50 and (18 <= x <= 28 or 36 <= x <= 46)


def png(inside):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # no filter
        for px in range(SIZE):
            hits = sum(inside(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) for sx in range(4) for sy in range(4))
            row += bytes([255, 255, 255, round(255 * hits / 16)])
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in (("play.png", play), ("pause.png", pause)):
        path = os.path.normpath(os.path.join(OUT, name))
        with open(path, "wb") as f:
            f.write(png(shape))
        print(path)


if __name__ == "__main__":
    main()
