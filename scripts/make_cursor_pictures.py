#!/usr/bin/env python3
"""Draws the 3D cursor's two pictures into data/ as 24-bit BMP files.

cursorw.bmp is the light part, a white shape on black: a ring with a crosshair whose
arms stop short of the centre. cursorb.bmp is the dark part, a black shape on white:
the same shape grown by one pixel, so that the cursor gets a dark outline and shows
on a white background as well as on a black one.
"""
import os
import struct
import sys

SIZE = 32
CENTRE = (SIZE - 1) / 2.0


def light_shape():
    lit = set()
    for y in range(SIZE):
        for x in range(SIZE):
            r = ((x - CENTRE) ** 2 + (y - CENTRE) ** 2) ** 0.5
            if 9.0 <= r <= 11.0:
                lit.add((x, y))
            # Crosshair arms, two pixels wide, through the centre; gap in the middle.
            on_arm = (15 <= x <= 16 and abs(y - CENTRE) >= 3.5 and 1 <= y <= SIZE - 2) or (
                15 <= y <= 16 and abs(x - CENTRE) >= 3.5 and 1 <= x <= SIZE - 2)
            if on_arm:
                lit.add((x, y))
    return lit


def grown(points):
    out = set()
    for (x, y) in points:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE:
                    out.add((x + dx, y + dy))
    return out


def write_bmp(path, pixel):
    row_bytes = (SIZE * 3 + 3) & ~3
    image_size = row_bytes * SIZE
    header = b"BM" + struct.pack("<IHHI", 54 + image_size, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, image_size, 2835, 2835, 0, 0)
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = b"".join(bytes((v, v, v)) for v in (pixel(x, y) for x in range(SIZE)))
        rows.append(row + b"\0" * (row_bytes - len(row)))
    with open(path, "wb") as f:
        f.write(header + info + b"".join(rows))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    light = light_shape()
    dark = grown(light)
    write_bmp(os.path.join(out, "cursorw.bmp"), lambda x, y: 255 if (x, y) in light else 0)
    write_bmp(os.path.join(out, "cursorb.bmp"), lambda x, y: 0 if (x, y) in dark else 255)


if __name__ == "__main__":
    main()
