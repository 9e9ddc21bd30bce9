#!/usr/bin/env python3
"""Draws the launcher's icon and writes it as a Windows .ico file.

Usage: launcher_icon.py OUTPUT.ico

The icon holds 256, 96, 48, 32, 24 and 16 pixel images in 32-bit colour
(BGRA with alpha). It is drawn from signed distance functions, so every size
is anti-aliased without supersampling: a rounded square with a diagonal
blue-to-violet gradient and a white "Z".
"""
import math
import struct
import sys

SIZES = (256, 96, 48, 32, 24, 16)
TOP_LEFT = (0x2F, 0x80, 0xF5)      # RGB
BOTTOM_RIGHT = (0x8A, 0x3F, 0xE3)


def box(px, py, cx, cy, hx, hy, radius=0.0):
    """Signed distance to a rectangle centred at (cx, cy) with half sizes."""
    dx = abs(px - cx) - (hx - radius)
    dy = abs(py - cy) - (hy - radius)
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - radius


def capsule(px, py, ax, ay, bx, by, half_width):
    """Signed distance to a thick segment from (ax, ay) to (bx, by)."""
    abx, aby = bx - ax, by - ay
    t = ((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - ax - t * abx, py - ay - t * aby) - half_width


def letter_z(px, py):
    top = box(px, py, 0.50, 0.31, 0.21, 0.055, 0.02)
    bottom = box(px, py, 0.50, 0.69, 0.21, 0.055, 0.02)
    diagonal = capsule(px, py, 0.66, 0.33, 0.34, 0.67, 0.058)
    return min(top, bottom, diagonal)


def coverage(distance, pixel):
    """Share of a pixel covered by a shape, from the distance in units."""
    return min(max(0.5 - distance / pixel, 0.0), 1.0)


def render(size):
    """Rows top to bottom of (b, g, r, a) tuples."""
    pixel = 1.0 / size
    rows = []
    for y in range(size):
        row = []
        py = (y + 0.5) * pixel
        for x in range(size):
            px = (x + 0.5) * pixel
            base = coverage(box(px, py, 0.5, 0.5, 0.47, 0.47, 0.2), pixel)
            if base <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            t = (px + py) / 2.0
            colour = [TOP_LEFT[i] + (BOTTOM_RIGHT[i] - TOP_LEFT[i]) * t for i in range(3)]
            ink = coverage(letter_z(px, py), pixel)
            r, g, b = (c + (255 - c) * ink for c in colour)
            row.append((int(b + 0.5), int(g + 0.5), int(r + 0.5), int(base * 255 + 0.5)))
        rows.append(row)
    return rows


def dib(size):
    """One icon image: BITMAPINFOHEADER, bottom-up BGRA pixels, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(render(size)):
        for b, g, r, a in row:
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_row * size)


def write_icon(path):
    images = [dib(size) for size in SIZES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, image in zip(SIZES, images):
        side = 0 if size == 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as out:
        out.write(directory)
        for image in images:
            out.write(image)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_icon(sys.argv[1])
