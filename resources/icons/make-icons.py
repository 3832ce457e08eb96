#!/usr/bin/env python3
"""Draws the installer's icons and writes them as 16-colour .ico files beside this script.

The shapes are described in a 32-unit square and sampled at each pixel centre, so the 32x32 and
16x16 images come from the same drawing. 4 bits per pixel with the standard VGA palette keeps the
three icons near 3 KB together, which matters for the size of Install.exe.
Run it again after changing a drawing and commit the .ico files it writes.
"""
import math
import os
import struct

# The 16 colours of the standard VGA palette, as (blue, green, red).
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0x80), (0x00, 0x80, 0x00), (0x00, 0x80, 0x80),
    (0x80, 0x00, 0x00), (0x80, 0x00, 0x80), (0x80, 0x80, 0x00), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0x00, 0x00, 0xFF), (0x00, 0xFF, 0x00), (0x00, 0xFF, 0xFF),
    (0xFF, 0x00, 0x00), (0xFF, 0x00, 0xFF), (0xFF, 0xFF, 0x00), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = None


def inside_polygon(x, y, pts):
    hit = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def segment_distance(x, y, a, b):
    """Distance from (x, y) to segment a-b, and the position t (0..1) of the nearest point."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return math.hypot(x - px, y - py), t


def quill(x, y, tip, top, width, outline):
    """Colour of a feather from its nib (tip) to its top end, or CLEAR outside it."""
    # The vane starts a little above the nib and is widest two thirds of the way up.
    d, t = segment_distance(x, y, tip, top)
    if t > 0.22:
        s = (t - 0.22) / 0.78
        half = width * math.sin(math.pi * min(1.0, s * 0.75 + 0.25)) * (0.35 + 0.65 * s) ** 0.5
        if d <= half * 0.25 + 0.35:
            return GRAY
        if d <= half:
            return WHITE if (t * 9) % 1.0 > 0.25 else SILVER
        if d <= half + outline:
            return BLACK
    if t <= 0.22 and d <= 0.9:
        return BLACK
    return CLEAR


def draw_app(x, y):
    """Application icon: a parcel with a quill stuck into it."""
    c = quill(x, y, (9, 23), (30, 1), 4.2, 1.1)
    if c is not CLEAR:
        return c
    lid = [(3, 13), (21, 13), (28, 8), (10, 8)]
    front = [(3, 13), (21, 13), (21, 30), (3, 30)]
    side = [(21, 13), (28, 8), (28, 25), (21, 30)]
    for pts, fill in ((lid, YELLOW), (front, OLIVE), (side, MAROON)):
        if inside_polygon(x, y, pts):
            edge = any(not inside_polygon(x + ex, y + ey, pts)
                       for ex, ey in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if edge:
                return BLACK
            # A strip of tape over the front of the parcel.
            if fill == OLIVE and 10 <= x < 14:
                return SILVER
            return fill
    return CLEAR


def draw_frame(x, y):
    """Window class icon: a wizard page, blue title bar, with a quill writing on it."""
    c = quill(x, y, (13, 24), (31, 2), 3.8, 1.1)
    if c is not CLEAR:
        return c
    if 2 <= x < 26 and 4 <= y < 30:
        if x < 3 or x >= 25 or y < 5 or y >= 29:
            return BLACK
        if y < 10:
            return NAVY
        if (int(y) - 12) % 4 == 0 and 6 <= x < 21 and y < 27:
            return GRAY
        return WHITE
    return CLEAR


def draw_small(x, y):
    """Small application icon: the quill alone, drawn thicker so it reads at 16x16."""
    return quill(x, y, (5, 28), (28, 3), 6.5, 2.0)


def render(draw, size):
    scale = 32.0 / size
    return [[draw((col + 0.5) * scale, (row + 0.5) * scale) for col in range(size)]
            for row in range(size)]


def dib(pixels):
    """A 4-bit icon image: header, palette, colour rows and mask rows, both bottom-up."""
    size = len(pixels)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for b, g, r in PALETTE)
    xor_rows = b''
    and_rows = b''
    for row in reversed(pixels):
        nibbles = [0 if c is CLEAR else c for c in row]
        line = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows += line + b'\0' * (-len(line) % 4)
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is CLEAR else 0)
        mask = bits.to_bytes(size // 8, 'big')
        and_rows += mask + b'\0' * (-len(mask) % 4)
    return header + palette + xor_rows + and_rows


def write_ico(path, draw, sizes):
    images = [dib(render(draw, s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s, s, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(here, 'quillet.ico'), draw_app, (32, 16))
    write_ico(os.path.join(here, 'quillet-small.ico'), draw_small, (16,))
    write_ico(os.path.join(here, 'frame.ico'), draw_frame, (32, 16))
