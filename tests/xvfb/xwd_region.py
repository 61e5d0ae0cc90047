"""Tells whether boxes of a window on an XWD screenshot show the page's plain
background or something drawn over it. The screenshot is decoded once for all
the boxes.

Arguments: shot.xwd "<xdotool getwindowgeometry --shell>", then one or more
boxes X0 Y0 X1 Y1 R G B drawn|plain (client pixels, end exclusive), then
optionally screenshot.png. "drawn": at least a quarter of the box differs from
(R, G, B) by more than 12 in some channel; "plain": every pixel is within 12
of it. Exits non-zero at the first box that is not as wanted."""
import os
import re
import sys

# The sibling module is read from the checkout: no cache is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_check import read_xwd, write_png  # noqa: E402

BOX_FIELDS = 8


def box_fault(rows, width, height, wx, wy, box):
    """None when the box is as wanted, else what is wrong."""
    x0, y0, x1, y1 = (int(v) for v in box[0:4])
    colour = tuple(int(v) for v in box[4:7])
    want = box[7]
    if want not in ("drawn", "plain"):
        return "wanted drawn or plain, not %s" % want
    total = differing = 0
    for y in range(wy + y0, min(wy + y1, height)):
        for x in range(wx + x0, min(wx + x1, width)):
            px = rows[y][x - max(wx, 0)]
            total += 1
            if max(abs(a - b) for a, b in zip(px, colour)) > 12:
                differing += 1
    if total == 0:
        return "the box lies outside the screen"
    drawn = differing * 4 >= total
    plain = differing == 0
    if (want == "drawn" and drawn) or (want == "plain" and plain):
        return None
    return "%d of %d pixels of (%d, %d)-(%d, %d) differ from %s; wanted %s" % (
        differing, total, x0, y0, x1, y1, colour, want)


def main():
    geo = dict(re.findall(r"(\w+)=(\d+)", sys.argv[2]))
    wx, wy, ww, wh = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    args = sys.argv[3:]
    png = args.pop() if len(args) % BOX_FIELDS == 1 else None
    if not args or len(args) % BOX_FIELDS:
        sys.exit("xwd_region: boxes take X0 Y0 X1 Y1 R G B drawn|plain")
    width, height, rows = read_xwd(sys.argv[1], (wx, wy, ww, wh))
    if png:
        write_png(png, len(rows[wy]), wh, rows[wy : wy + wh])
    for i in range(0, len(args), BOX_FIELDS):
        fault = box_fault(rows, width, height, wx, wy, args[i : i + BOX_FIELDS])
        if fault:
            sys.exit("xwd_region: " + fault)
    return 0


if __name__ == "__main__":
    sys.exit(main())
