#!/usr/bin/env python3
"""Draws the program's icon (a T-shirt on a rounded indigo square) as PNG files of the
hicolor sizes, with the standard library only. Run it again after changing the drawing:
    python3 packaging/make_icons.py packaging/icons
"""
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y):
    r = 0.18
    lo, hi = 0.04, 0.96
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, points):
    hit = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            at = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < at:
                hit = not hit
    return hit


# A T-shirt: sleeves, body, and a neckline cut out.
SHIRT = [(0.36, 0.22), (0.44, 0.22), (0.50, 0.28), (0.56, 0.22), (0.64, 0.22), (0.84, 0.36),
         (0.76, 0.48), (0.68, 0.43), (0.68, 0.80), (0.32, 0.80), (0.32, 0.43), (0.24, 0.48),
         (0.16, 0.36)]
STRIPE = [(0.32, 0.56), (0.68, 0.56), (0.68, 0.62), (0.32, 0.62)]

BACK = (0x2F, 0x3E, 0x8C)
SHIRT_COLOUR = (0xFF, 0xFF, 0xFF)
STRIPE_COLOUR = (0xF2, 0x9E, 0x1F)


def colour_at(x, y):
    if not inside_rounded_square(x, y):
        return None
    if inside_polygon(x, y, SHIRT):
        return STRIPE_COLOUR if inside_polygon(x, y, STRIPE) else SHIRT_COLOUR
    return BACK


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) / size,
                                  (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        r += c[0]; g += c[1]; b += c[2]; a += 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for size in SIZES:
        with open(f"{out}/korvell-{size}.png", "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
