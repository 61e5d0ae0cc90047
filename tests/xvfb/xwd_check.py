"""Reads an XWD screenshot (24- or 32-bit pixels of Xvfb's 24-bit screen) and
checks that a window's area is drawn: several distinct colours inside it.
Optionally writes the screenshot as a PNG for a person to look at."""
import re
import struct
import sys
import zlib


def read_xwd(path, crop=None):
    """Width, height and rows of (r, g, b); with crop (x, y, w, h) only those
    pixels are decoded (the other rows are empty, the other columns absent:
    rows[y][x - crop x])."""
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    # Xvfb's depth-24 screen stores each pixel in 3 or 4 bytes (bits per
    # pixel 24 or 32), blue first.
    step = bits_per_pixel // 8
    if bits_per_pixel not in (24, 32) or bytes_per_line < width * step or header[7] != 0:
        sys.exit("xwd_check: only 3- or 4-byte little-endian pixels are read (%d bits)" % bits_per_pixel)
    start = size + ncolors * 12
    x0, y0, w, h = crop if crop else (0, 0, width, height)
    x0, y0 = max(x0, 0), max(y0, 0)
    x1, y1 = min(x0 + w, width), min(y0 + h, height)
    rows = []
    for y in range(height):
        if y < y0 or y >= y1:
            rows.append([])
            continue
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + width * step]
        rows.append([(line[step * x + 2], line[step * x + 1], line[step * x]) for x in range(x0, x1)])
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main():
    width, height, rows = read_xwd(sys.argv[1])
    geo = dict(re.findall(r"(\w+)=(\d+)", sys.argv[2]))
    x, y, w, h = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    colours = set()
    for yy in range(max(y, 0), min(y + h, height)):
        for xx in range(max(x, 0), min(x + w, width)):
            colours.add(rows[yy][xx])
    if len(sys.argv) > 3:
        write_png(sys.argv[3], width, height, rows)
    if len(colours) < 3:
        sys.exit("xwd_check: the window at %d,%d %dx%d is not drawn (%d colours)" % (x, y, w, h, len(colours)))


if __name__ == "__main__":
    main()
