"""Finds the tooltip on two XWD screenshots of the gallery, taken before and
after the pointer rested on a hinted component: the pixels that changed more
than 12 rows below the cursor must form a box whose top-left corner lies 2
pixels left of and 18 pixels below the cursor (the tooltip's place).

Arguments: before.xwd after.xwd "<xdotool getwindowgeometry --shell>" CURSOR_X
CURSOR_Y (client pixels) [screenshot.png]."""
import os
import re
import sys

# The sibling module is read from the checkout: no cache is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd, write_png  # noqa: E402


def main():
    geo = dict(re.findall(r"(\w+)=(\d+)", sys.argv[3]))
    wx, wy, ww, wh = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    cx, cy = wx + int(sys.argv[4]), wy + int(sys.argv[5])
    # Only the window is decoded: the screen may be large.
    w0, h0, before = read_xwd(sys.argv[1], (wx, wy, ww, wh))
    w1, h1, after = read_xwd(sys.argv[2], (wx, wy, ww, wh))
    if (w0, h0) != (w1, h1):
        sys.exit("xwd_tooltip: the screenshots differ in size")
    if len(sys.argv) > 6:
        write_png(sys.argv[6], len(after[wy]), wh, after[wy : wy + wh])
    x0 = max(wx, 0)
    changed = [(x, y) for y in range(max(cy + 12, wy), min(wy + wh, h1)) for x in range(x0, min(wx + ww, w1))
               if before[y][x - x0] != after[y][x - x0]]
    if not changed:
        sys.exit("xwd_tooltip: nothing appeared below the cursor")
    left, top = min(x for x, _ in changed), min(y for _, y in changed)
    right, bottom = max(x for x, _ in changed), max(y for _, y in changed)
    print("tooltip box %d,%d-%d,%d; cursor %d,%d" % (left, top, right, bottom, cx, cy))
    if abs(left - (cx - 2)) > 1 or abs(top - (cy + 18)) > 1:
        sys.exit("xwd_tooltip: the box does not start at cursor + (-2, 18)")
    if right - left < 16 or bottom - top < 10:
        sys.exit("xwd_tooltip: the box is too small for a hint text")


if __name__ == "__main__":
    main()
