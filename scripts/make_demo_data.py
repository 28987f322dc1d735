#!/usr/bin/env python3
"""Writes the default data files that Derovar finds beside its executable.

    scripts/make_demo_data.py [OUTPUT_FOLDER]      (default: data/ of this repository)
    scripts/make_demo_data.py --check [FOLDER]     exit 1 unless FOLDER holds exactly these files

default.obj_i  the demo scene loaded into the object table at start
users.set      one viewer profile, "гость": eyes 6 cm apart, 60 cm from the screen
sett.set       the screen scale, 38 pixels per centimetre

The output is byte-for-byte reproducible: rows carry fixed time stamps.

Scene coordinates are screen pixels of the anaglyph view (about 345 x 283 in a
window of the starting size), y growing downwards, z the depth behind the screen
plane (negative z stands in front of it). With the default profile the viewer's
eyes are D = 60 cm x 38 px/cm = 2280 px away and 228 px apart, so a point at depth
z shows its two images about 228 * z / (2280 + z) pixels apart: +-18 px at z = +-200
is an easy, comfortable parallax.
"""

import datetime
import math
import struct
import sys
from pathlib import Path

CODEPAGE = "cp1251"

# --- scene records ----------------------------------------------------------------
# One record is 32 bytes, little-endian: time (f64), kind, x1, x2, x3, y1, y2, y3,
# z1, z2, z3 (int16 each), 4 padding bytes. The table shows the fields in the order
# x1 y1 z1 | x2 y2 z2 | x3 y3 z3, i.e. as three cells per vertex.

POINT, DOT, LINE, TRIANGLE = 0, 1, 2, 3


def pair_code(two_chars):
    """Two characters of a table cell as one signed 16-bit value c1 + 256*c2 - 32768."""
    raw = two_chars.ljust(2).encode(CODEPAGE)
    if len(raw) != 2:
        raise ValueError(f"a cell holds two characters, got {two_chars!r}")
    return raw[0] + 256 * raw[1] - 32768


def name_codes(text, cells=3):
    """A name split into two-character cells, each padded with spaces."""
    text = text.ljust(2 * cells)
    if len(text) != 2 * cells:
        raise ValueError(f"{text!r} is longer than {2 * cells} characters")
    return [pair_code(text[i:i + 2]) for i in range(0, 2 * cells, 2)]


class Scene:
    # 15 December 2026, 12:00, as days since 30 December 1899 (the table's
    # date-time form); every row is one second younger than the one before it.
    START = (datetime.datetime(2026, 12, 15, 12, 0, 0) - datetime.datetime(1899, 12, 30)).total_seconds()

    def __init__(self):
        self.rows = []

    def _add(self, kind, v1, v2, v3):
        time = (self.START + len(self.rows)) / 86400.0
        self.rows.append((time, kind, v1, v2, v3))

    def point(self, name, x, y, z, label_tail="", size=0):
        """A named point; with a size other than 0 it is also drawn as a label of ten
        characters: the six of its name and the four of label_tail."""
        self._add(POINT, (x, y, z), name_codes(name), name_codes(label_tail, 2) + [size])

    def dot(self, name, size):
        self._add(DOT, name_codes(name), name_codes(""), name_codes("", 2) + [size])

    def line(self, name1, name2, size):
        """A line of negative size is drawn dashed."""
        self._add(LINE, name_codes(name1), name_codes(name2), name_codes("", 2) + [size])

    def triangle(self, name1, name2, name3):
        self._add(TRIANGLE, name_codes(name1), name_codes(name2), name_codes(name3))

    def encode(self):
        out = bytearray()
        for time, kind, (x1, y1, z1), (x2, y2, z2), (x3, y3, z3) in self.rows:
            out += struct.pack("<dh9h4x", time, kind, x1, x2, x3, y1, y2, y3, z1, z2, z3)
        return bytes(out)


def cube_corners(cx, cy, cz, half, turn_deg, tilt_deg):
    """Corners of a cube around (cx, cy, cz), turned about the vertical axis and then
    tilted about the horizontal one so that its depth edges show, in the order
    (-,-,-) (+,-,-) (+,+,-) (-,+,-) for the front face and the same for the back."""
    a, b = math.radians(turn_deg), math.radians(tilt_deg)
    corners = []
    for sz in (-1, 1):
        for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            x, y, z = sx * half, sy * half, sz * half
            x, z = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
            y, z = y * math.cos(b) - z * math.sin(b), y * math.sin(b) + z * math.cos(b)
            corners.append((round(cx + x), round(cy + y), round(cz + z)))
    return corners


def demo_scene():
    s = Scene()

    # A wire cube through the screen plane: its nearest corner stands about 90 px in
    # front of the screen, its farthest about 90 px behind it.
    names = ["A", "B", "C", "D", "E", "F", "G", "H"]
    for name, (x, y, z) in zip(names, cube_corners(125, 150, 0, 55, 35, -20)):
        s.point(name, x, y, z)
    for i in range(4):
        s.line(names[i], names[(i + 1) % 4], 2)              # front face
        s.line(names[4 + i], names[4 + (i + 1) % 4], 2)      # back face
        s.line(names[i], names[4 + i], 2)                    # depth edges
    s.point("O", 125, 150, 0)
    s.dot("O", 6)                                            # a dot in its middle

    # A filled triangle leaning back from the upper right corner.
    s.point("T1", 240, 45, -80)
    s.point("T2", 320, 70, 20)
    s.point("T3", 265, 125, 140)
    s.triangle("T1", "T2", "T3")

    # A dashed line (negative size) from near the viewer to far behind the screen.
    s.point("L1", 30, 255, -150)
    s.point("L2", 320, 255, 180)
    s.line("L1", "L2", -1)

    # Labels at three depths; a negative size sets the label in italics.
    s.point("ближе", 215, 170, -120, "", 12)
    s.point("экран", 20, 12, 0, "", 12)
    s.point("дальше", 225, 215, 150, "", -11)
    return s.encode()


# --- viewer profiles --------------------------------------------------------------
# One profile is 80 bytes: vertical offset (i32), screen distance (u32), eye
# distance (i32), the owner as a length byte and 50 characters, 1 padding byte,
# the perspective factor as an x87 80-bit extended float, 6 padding bytes.

def extended80(value):
    """A positive finite float in the x87 80-bit format: 64-bit mantissa with an
    explicit integer bit, 15-bit exponent biased by 16383, sign bit on top."""
    if value == 0:
        return bytes(10)
    if value < 0 or not math.isfinite(value):
        raise ValueError("only positive finite factors are needed here")
    mantissa, exponent = math.frexp(value)          # value = mantissa * 2**exponent, 0.5 <= m < 1
    bits = int(mantissa * (1 << 64))                # 64 bits, top bit set
    return struct.pack("<QH", bits, exponent - 1 + 16383)


def profile(owner, eye_cm, screen_cm, offset_cm, factor):
    name = owner.encode(CODEPAGE)
    if len(name) > 50:
        raise ValueError("an owner name holds at most 50 characters")
    return (struct.pack("<iIiB", offset_cm, screen_cm, eye_cm, len(name)) + name.ljust(50, b"\0")
            + b"\0" + extended80(factor) + bytes(6))


def demo_files():
    assert extended80(1.0) == bytes.fromhex("0000000000000080ff3f")
    users = profile("гость", eye_cm=6, screen_cm=60, offset_cm=0, factor=1.0)
    assert len(users) == 80
    return {"default.obj_i": demo_scene(), "users.set": users, "sett.set": b"38\r\n"}


def main(args):
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    out = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "data"
    files = demo_files()
    if check:
        stale = [name for name, data in files.items()
                 if not (out / name).is_file() or (out / name).read_bytes() != data]
        for name in stale:
            print(f"{out / name} differs from what {Path(__file__).name} makes; run it again", file=sys.stderr)
        return 1 if stale else 0
    out.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (out / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
