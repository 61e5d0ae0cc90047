"""Checks the demo's screenshots: the clicked square (2, 3) tinted, its
neighbour (3, 3) not, and new ink in the typed line's rectangle.
Arguments: the screenshot before the click and typing, the one after, the
window geometry (xdotool getwindowgeometry --shell), and optionally a path to
save the second screenshot as PNG."""
import re
import struct
import sys
import zlib

# The sibling module is read from the checkout: no cache is written there.
sys.dont_write_bytecode = True
from xwd_check import read_xwd  # noqa: E402

GREY = (128, 128, 128)


def near(got, want, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(got, want))


def save_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    _, _, before = read_xwd(sys.argv[1])
    width, height, after = read_xwd(sys.argv[2])
    geo = dict(re.findall(r"(\w+)=(\d+)", sys.argv[3]))
    wx, wy = int(geo["X"]), int(geo["Y"])
    if len(sys.argv) > 4:
        save_png(sys.argv[4], width, height, after)
    at = lambda rows, x, y: rows[wy + y][wx + x]
    errors = []
    centre = lambda col, row: (16 + col * 48 + 24, 16 + row * 48 + 24)
    toggled = (round(230 * 0.4), round(220 * 0.8), 190)
    if not near(at(after, *centre(2, 3)), toggled):
        errors.append("square (2, 3) is %s, not the toggled tint %s" % (at(after, *centre(2, 3)), toggled))
    if not near(at(after, *centre(3, 3)), (230, 220, 190)):
        errors.append("square (3, 3) is %s, not the plain tile" % (at(after, *centre(3, 3)),))
    if not near(at(before, *centre(2, 3)), (230, 220, 190)):
        errors.append("square (2, 3) was tinted before the click")
    # The typed line: no ink before, ink after.
    ink = lambda rows: sum(1 for y in range(440, 470) for x in range(16, 120) if at(rows, x, y) != GREY)
    if ink(before) != 0:
        errors.append("the typed line had %d non-background pixels before typing" % ink(before))
    if ink(after) < 20:
        errors.append("the typed line shows only %d non-background pixels after typing" % ink(after))
    # The title is drawn too.
    if sum(1 for y in range(404, 434) for x in range(16, 200) if at(after, x, y) != GREY) < 50:
        errors.append("no title text")
    if errors:
        sys.exit("xwd_demo: " + "; ".join(errors))


main()
