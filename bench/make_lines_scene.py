#!/usr/bin/env python3
"""Writes a scene of 200 lines whose depth spans add up to 200,000 units (each
line runs 1000 depth units) as a scene file, for timing `derovar-cli render`:
    python3 bench/make_lines_scene.py /tmp/lines200.obj_i
    hyperfine 'build/release/derovar-cli render /tmp/lines200.obj_i --eye 6 --screen 60 \
        --ppcm 38 --size 1280x1024 --out /tmp/render-out'
"""
import random
import struct
import sys


def name(i):
    text = ("p%05d" % i).encode("cp1251")
    return [text[k] + 256 * text[k + 1] - 32768 for k in (0, 2, 4)]


def record(kind, fields):
    return struct.pack("<d10h4x", 45000.5, kind, *fields)


def main(path):
    rng = random.Random(1)
    out = bytearray()
    for i in range(200):
        a, b = name(2 * i), name(2 * i + 1)
        z = rng.randint(-400, 600)
        for n, (x, y, depth) in ((a, (rng.randint(1, 1279), rng.randint(1, 1023), z)),
                                 (b, (rng.randint(1, 1279), rng.randint(1, 1023), z + 999))):
            # kind 0: x1 x2 x3 y1 y2 y3 z1 z2 z3 with the name in x2 y2 z2
            out += record(0, [x, n[0], 0, y, n[1], 0, depth or 1, n[2], 0])
        size = rng.choice([1, 2, 3, -1])
        out += record(2, [a[0], b[0], 0, a[1], b[1], 0, a[2], b[2], size])
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
