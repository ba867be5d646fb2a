#!/usr/bin/env python3
"""Draws the program icon (icon resource 101) and writes app_icon.ico beside this script.

The artwork is ours: a rounded square in the brand's blue-to-teal gradient with a white "V".
Sizes up to 64 pixels are stored as 32-bit bitmaps, 256 as PNG, as Windows expects.
Run it again after changing the artwork and commit both files.
"""

import math
import struct
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 64, 256)
TOP = (33, 99, 178)
BOTTOM = (20, 150, 140)
MARGIN = 0.03
RADIUS = 0.2
V_POINTS = ((0.27, 0.30), (0.50, 0.72), (0.73, 0.30))
V_WIDTH = 0.13


def in_rounded_square(u, v):
    lo, hi = MARGIN, 1 - MARGIN
    if not (lo <= u <= hi and lo <= v <= hi):
        return False
    cx = min(max(u, lo + RADIUS), hi - RADIUS)
    cy = min(max(v, lo + RADIUS), hi - RADIUS)
    return (u - cx) ** 2 + (v - cy) ** 2 <= RADIUS ** 2


def distance_to_segment(u, v, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(u - (ax + t * dx), v - (ay + t * dy))


def in_v(u, v):
    return min(distance_to_segment(u, v, V_POINTS[i], V_POINTS[i + 1]) for i in range(2)) <= V_WIDTH / 2


def render(size):
    """Rows of (r, g, b, a) from the top, each pixel averaged over 4 × 4 samples."""
    samples = 4
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = white = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / size
                    v = (y + (sy + 0.5) / samples) / size
                    if in_rounded_square(u, v):
                        inside += 1
                        white += in_v(u, v)
            total = samples * samples
            v = (y + 0.5) / size
            base = [TOP[i] + (BOTTOM[i] - TOP[i]) * v for i in range(3)]
            if inside:
                share = white / inside
                color = [round(c + (255 - c) * share) for c in base]
            else:
                color = [0, 0, 0]
            row.append((*color, round(255 * inside / total)))
        rows.append(row)
    return rows


def bitmap_entry(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides; the mask stays clear
    return header + pixels + mask


def png_entry(rows):
    size = len(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_entry(rows) if size >= 256 else bitmap_entry(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dimension = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    (Path(__file__).resolve().parent / "app_icon.ico").write_bytes(out)


if __name__ == "__main__":
    main()
