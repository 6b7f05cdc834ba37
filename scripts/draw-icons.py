#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures as 16-colour XPM text into assets/.

The pictures are simple geometric drawings made here: a red alarm clock
(window and theme icon, and the 20-pixel picture of the main window), a
stopwatch, a speech bubble with a question mark, a wall clock and a globe for
the dialogs. assets/lumetick.svg is the alarm clock as vectors, for the
scalable theme icon. Run it again after changing a drawing.
"""
import math, os, sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

PALETTE = {
    ".": "None", "k": "#000000", "w": "#FFFFFF", "r": "#C00000", "R": "#FF3030",
    "g": "#808080", "G": "#C0C0C0", "b": "#0000C0", "B": "#4080FF", "y": "#FFFF80",
    "Y": "#E0C000", "n": "#006000", "N": "#40C040", "m": "#800000",
}

def canvas(n):
    return [["." for _ in range(n)] for _ in range(n)]

def disc(c, cx, cy, rad, col):
    n = len(c)
    for y in range(n):
        for x in range(n):
            if (x + .5 - cx) ** 2 + (y + .5 - cy) ** 2 <= rad * rad:
                c[y][x] = col

def ring(c, cx, cy, rad, width, col):
    n = len(c)
    for y in range(n):
        for x in range(n):
            d = math.hypot(x + .5 - cx, y + .5 - cy)
            if rad - width <= d <= rad:
                c[y][x] = col

def line(c, x0, y0, x1, y1, col, w=1.0):
    n = len(c)
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for yy in range(n):
            for xx in range(n):
                if math.hypot(xx + .5 - x, yy + .5 - y) <= w / 2 + .25:
                    c[yy][xx] = col

def alarm_clock(n):
    c = canvas(n)
    s = n / 32.0
    cx, cy, r = n / 2, n / 2 + 1.5 * s, 11.5 * s
    # bells and legs
    disc(c, cx - 9 * s, 6.5 * s, 5 * s, "R")
    disc(c, cx + 9 * s, 6.5 * s, 5 * s, "R")
    line(c, cx - 7 * s, cy + 9 * s, cx - 11 * s, n - 1.5 * s, "k", 2 * s)
    line(c, cx + 7 * s, cy + 9 * s, cx + 11 * s, n - 1.5 * s, "k", 2 * s)
    disc(c, cx, cy, r, "r")
    disc(c, cx, cy, r - 2.5 * s, "w")
    for h in range(12):
        a = h * math.pi / 6
        x, y = cx + math.sin(a) * (r - 4 * s), cy - math.cos(a) * (r - 4 * s)
        if n >= 20:
            disc(c, x, y, max(.6, .9 * s), "k")
    line(c, cx, cy, cx, cy - 6.5 * s, "k", max(1, 1.6 * s))
    line(c, cx, cy, cx + 5 * s, cy + 1.5 * s, "k", max(1, 1.6 * s))
    disc(c, cx, cy, max(.8, 1.2 * s), "m")
    return c

def stopwatch(n):
    c = canvas(n)
    s = n / 32.0
    cx, cy = n / 2, n / 2 + 2 * s
    line(c, cx, 1 * s, cx, 5 * s, "g", 3 * s)
    line(c, cx + 8 * s, 6 * s, cx + 10 * s, 4 * s, "g", 2.5 * s)
    disc(c, cx, cy, 12.5 * s, "G")
    disc(c, cx, cy, 10.5 * s, "w")
    for h in range(12):
        a = h * math.pi / 6
        disc(c, cx + math.sin(a) * 8.5 * s, cy - math.cos(a) * 8.5 * s, max(.6, .8 * s), "k")
    line(c, cx, cy, cx + 5 * s, cy - 5 * s, "r", max(1, 1.5 * s))
    disc(c, cx, cy, max(.8, 1.2 * s), "k")
    return c

def bubble(n):
    c = canvas(n)
    s = n / 32.0
    disc(c, n / 2, 13 * s, 13 * s, "k")
    disc(c, n / 2, 13 * s, 12 * s, "y")
    line(c, 9 * s, 22 * s, 5 * s, 30 * s, "k", 3 * s)
    line(c, 9.5 * s, 22 * s, 6 * s, 28.5 * s, "y", 1.5 * s)
    # question mark
    for i in range(0, 181, 10):
        a = math.radians(200 - i * 1.4)
        disc(c, n / 2 + math.cos(a) * 4.5 * s, 9.5 * s - math.sin(a) * 4.5 * s, max(.7, 1.3 * s), "b")
    line(c, n / 2, 14 * s, n / 2, 17 * s, "b", max(1, 2.5 * s))
    disc(c, n / 2, 21 * s, max(.8, 1.5 * s), "b")
    return c

def wall_clock(n):
    c = canvas(n)
    s = n / 32.0
    cx = cy = n / 2
    disc(c, cx, cy, 15 * s, "Y")
    disc(c, cx, cy, 12.5 * s, "w")
    for h in range(12):
        a = h * math.pi / 6
        disc(c, cx + math.sin(a) * 10 * s, cy - math.cos(a) * 10 * s, max(.6, .9 * s), "k")
    line(c, cx, cy, cx, cy - 9 * s, "k", max(1, 1.2 * s))
    line(c, cx, cy, cx - 6 * s, cy + 2 * s, "k", max(1, 2 * s))
    line(c, cx, cy, cx + 3 * s, cy + 8 * s, "r", 1)
    return c

def globe(n):
    c = canvas(n)
    s = n / 32.0
    cx = cy = n / 2
    disc(c, cx, cy, 14.5 * s, "B")
    disc(c, cx - 4 * s, cy - 3 * s, 5 * s, "N")
    disc(c, cx + 5 * s, cy + 4 * s, 4 * s, "N")
    disc(c, cx + 4 * s, cy - 7 * s, 2.5 * s, "n")
    ring(c, cx, cy, 14.5 * s, 1.2 * s, "b")
    for k in (-7, 0, 7):
        line(c, cx - 14 * s, cy + k * s, cx + 14 * s, cy + k * s, "b", .6)
    return c

def write_xpm(name, c):
    n = len(c)
    used = sorted({p for row in c for p in row})
    lines = ["/* XPM */", "static const char *%s[] = {" % name.replace("-", "_"),
             '"%d %d %d 1",' % (n, n, len(used))]
    lines += ['"%s c %s",' % (k, PALETTE[k]) for k in used]
    lines += ['"%s"%s' % ("".join(row), "," if i < n - 1 else "") for i, row in enumerate(c)]
    lines.append("};")
    with open(os.path.join(OUT, name + ".xpm"), "w") as f:
        f.write("\n".join(lines) + "\n")

# Each picture is drawn afresh at every size the program shows it: the size
# itself, and one and a half and two times it for screens scaled by 1.5 and 2,
# so no picture is ever an enlarged small bitmap.
ALARM_CLOCK_SIZES = (16, 20, 24, 30, 32, 40, 48, 64, 128)
DIALOG_PICTURE_SIZES = (16, 24, 32, 48, 64)

if __name__ == "__main__":
    for size in ALARM_CLOCK_SIZES:
        write_xpm("alarm-clock-%d" % size, alarm_clock(size))
    for name, fn in (("stopwatch", stopwatch), ("help-bubble", bubble), ("wall-clock", wall_clock), ("globe", globe)):
        for size in DIALOG_PICTURE_SIZES:
            write_xpm("%s-%d" % (name, size), fn(size))
