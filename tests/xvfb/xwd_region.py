"""Tells whether a box of a window on an XWD screenshot shows the page's
plain background or something drawn over it.

Arguments: shot.xwd "<xdotool getwindowgeometry --shell>" X0 Y0 X1 Y1 (client
pixels, end exclusive) R G B drawn|plain [screenshot.png]. "drawn": at least a
quarter of the box differs from (R, G, B) by more than 12 in some channel;
"plain": every pixel is within 12 of it."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd, write_png  # noqa: E402


def main():
    geo = dict(re.findall(r"(\w+)=(\d+)", sys.argv[2]))
    wx, wy, ww, wh = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
    colour = tuple(int(v) for v in sys.argv[7:10])
    want = sys.argv[10]
    width, height, rows = read_xwd(sys.argv[1], (wx, wy, ww, wh))
    if len(sys.argv) > 11:
        write_png(sys.argv[11], len(rows[wy]), wh, rows[wy : wy + wh])
    total = differing = 0
    for y in range(wy + y0, min(wy + y1, height)):
        for x in range(wx + x0, min(wx + x1, width)):
            px = rows[y][x - max(wx, 0)]
            total += 1
            if max(abs(a - b) for a, b in zip(px, colour)) > 12:
                differing += 1
    if total == 0:
        sys.exit("xwd_region: the box lies outside the screen")
    drawn = differing * 4 >= total
    plain = differing == 0
    if (want == "drawn" and drawn) or (want == "plain" and plain):
        return 0
    sys.exit("xwd_region: %d of %d pixels differ from %s; wanted %s" % (differing, total, colour, want))


if __name__ == "__main__":
    sys.exit(main())
