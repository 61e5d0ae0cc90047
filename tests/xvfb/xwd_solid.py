"""Checks that a window's whole area in an XWD screenshot is one colour.
Arguments: the screenshot, the window's geometry (xdotool getwindowgeometry
--shell), the colour as RRGGBB, and optionally the expected WIDTHxHEIGHT."""
import re
import sys

from xwd_check import read_xwd


def main():
    width, height, rows = read_xwd(sys.argv[1])
    geo = dict(re.findall(r"(\w+)=(\d+)", sys.argv[2]))
    x, y, w, h = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    want = tuple(int(sys.argv[3][i : i + 2], 16) for i in (0, 2, 4))
    if len(sys.argv) > 4 and "%dx%d" % (w, h) != sys.argv[4]:
        sys.exit("xwd_solid: the window is %dx%d, not %s" % (w, h, sys.argv[4]))
    if x < 0 or y < 0 or x + w > width or y + h > height:
        sys.exit("xwd_solid: the window at %d,%d %dx%d is off the screen" % (x, y, w, h))
    wrong = [(xx, yy, rows[yy][xx]) for yy in range(y, y + h) for xx in range(x, x + w) if rows[yy][xx] != want]
    if wrong:
        sys.exit("xwd_solid: %d of %d pixels differ, first %s" % (len(wrong), w * h, wrong[0]))


main()
