#!/usr/bin/env python3
"""Writes seeds of the render target into seeds/render/: the demo scene under the
example viewer, and the hostile seeds, the most expensive scenes a user can type
(every field is a 16-bit number), so that the fuzzer starts from them and keeps
checking them against its time and memory limits.

Input layout of render_fuzz: flags (1 byte: 1 depth-coded, 2 black, 4 perspective
pens), eye cm (i32), screen cm (u32), vertical offset cm (i32), factor (f64),
ppcm (u32), view width and height (u16 each), then 32-byte scene rows."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO_SCENE = os.path.join(HERE, "..", "data", "default.obj_i")

# The example viewer of the tests and benchmarks (tests/support/example_viewer.h):
# eyes 6 cm apart, 60 cm from a screen of 38 px/cm, an anaglyph view of 345 x 283,
# no perspective factor set.
EXAMPLE_EYE_CM = 6
EXAMPLE_SCREEN_CM = 60
EXAMPLE_PPCM = 38
EXAMPLE_WIDTH = 345
EXAMPLE_HEIGHT = 283


def header(flags, eye=7, screen=900, vert=0, factor=1.0, ppcm=38, w=1280, h=1024):
    return struct.pack("<BiIidIHH", flags, eye, screen, vert, factor, ppcm, w, h)


def example_header(flags):
    return header(flags, eye=EXAMPLE_EYE_CM, screen=EXAMPLE_SCREEN_CM, factor=0.0, ppcm=EXAMPLE_PPCM,
                  w=EXAMPLE_WIDTH, h=EXAMPLE_HEIGHT)


def demo_scene():
    with open(DEMO_SCENE, "rb") as f:
        return f.read()


def code(a, b=" "):
    return ord(a) + 256 * ord(b) - 32768


def row(kind, x1=0, x2=0, x3=0, y1=0, y2=0, y3=0, z1=0, z2=0, z3=0):
    return struct.pack("<d10h4x", 0.0, kind, x1, x2, x3, y1, y2, y3, z1, z2, z3)


def point(name, x, y, z, size=0):
    blank = code(" ")
    return row(0, x, code(name), code("W", "W"), y, blank, code("W", "W"), z, blank, size)


def line(a, b, size):
    blank = code(" ")
    return row(2, code(a), code(b), 0, blank, blank, 0, blank, blank, size)


def deep_lines(size):
    rows = [point("A", 100, 100, -32768), point("B", 1200, 900, 32767)]
    return b"".join(rows + [line("A", "B", size)] * 98)


def fan(size):
    names = [chr(ord("A") + i) for i in range(14)]
    rows = [point(n, 60 + (i * 397) % 1160, 40 + (i * 271) % 940, -32000 + i * 100 if i % 2 == 0 else 32767 - i * 100)
            for i, n in enumerate(names)]
    pairs = [(a, b) for i, a in enumerate(names) for b in names[i + 1:]][:86]
    return b"".join(rows + [line(a, b, size) for a, b in pairs])


def labels(size):
    return b"".join(point(chr(ord("A") + i % 26), 1 + i * 12, 1 + i * 10, 1 + i, size) for i in range(100))


SEEDS = {
    "example_viewer_demo_scene": example_header(1) + demo_scene(),
    "hostile_deep_lines_pen_32767": header(1) + deep_lines(32767),
    "hostile_deep_lines_dashed_plain": header(0) + deep_lines(-1),
    "hostile_fan_pen_300_perspective": header(1 | 4) + fan(300),
    "hostile_labels_32767": header(1, screen=60) + labels(32767),
    "hostile_labels_-32767_plain": header(2, screen=60) + labels(-32767),
}

if __name__ == "__main__":
    out = os.path.join(HERE, "seeds", "render")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
