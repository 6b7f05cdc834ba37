#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The large clock view of the real program under the window manager that
# scripts/with-x11 started (LUMETICK_WM), on a 1920 x 1080 screen: F11 makes
# the window full screen in the large view, and the digits on a screenshot
# are at least 200 px tall (readable across a shack on a 24-inch screen);
# Escape leaves the full screen, Escape again the large view, and the window
# is back where it was, as tall as it was.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
poll 60 wm_ready || fail "no window manager on the display"
echo "window manager: ${LUMETICK_WM:-openbox}"
[ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = 1920x1080 ] ||
    fail "the screen is $(xdpyinfo | awk '/dimensions:/ {print $2}'), not 1920x1080 (LUMETICK_X11_SCREEN)"
# A stored zone and place: no first-start dialog, a window the window manager
# puts where it is told.
printf '[Options]\nTimeZone=13\nPositionTop=3000\nPositionLeft=4500\n' >"$INI"
start_app "$BIN"
poll 30 outer_height_is "$WID" 76 || fail "outer height $(outer_height "$WID"), not 76"
poll 30 frame_at "$WID" 300 200 || fail "the frame is at $(frame_pos "$WID"), not 300 200"

is_full_screen() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
covers_screen() { xwininfo -id "$1" | grep -q 'Width: 1920' && xwininfo -id "$1" | grep -q 'Height: 1080'; }

# The heights of the runs of screen rows that hold pixels of the clocks'
# colour (near black on the default background), tallest first: each clock's
# digits make one run, the menu bar's text a short one. Read from the
# screen as the X server holds it.
ink_runs() {
    python3 - <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
img = x.XGetImage(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1920, 1080, 0xFFFFFFFF, 2)  # ZPixmap
if not img or img.contents.bits_per_pixel != 32:
    sys.exit("no 32-bit screenshot")
bpl = img.contents.bytes_per_line
data = ctypes.string_at(img.contents.data, bpl * 1080)
# A byte below 100 becomes 1, any other 0; a pixel is ink when its blue,
# green and red bytes all are.
dark = bytes(1 if b < 100 else 0 for b in range(256))
runs, run = [], 0
for y in range(1080):
    row = data[y * bpl:y * bpl + 1920 * 4].translate(dark)
    ink = int.from_bytes(row[0::4], "big") & int.from_bytes(row[1::4], "big") & int.from_bytes(row[2::4], "big")
    if bin(ink).count("1") >= 2:
        run += 1
    else:
        if run:
            runs.append(run)
        run = 0
if run:
    runs.append(run)
print(" ".join(str(r) for r in sorted(runs, reverse=True)))
PY
}
# Both clocks (two runs) have digits at least $1 px tall.
digits_at_least() {
    set -- "$1" $(ink_runs)
    [ $# -ge 3 ] && [ "$2" -ge "$1" ] && [ "$3" -ge "$1" ]
}

n=0
until is_full_screen "$WID"; do
    [ $n -lt 10 ] || fail "F11 did not make the window full screen: $(xprop -id "$WID" _NET_WM_STATE)"
    xdotool windowactivate --sync "$WID" 2>/dev/null
    xdotool key --window "$WID" F11
    poll 5 is_full_screen "$WID"
    n=$((n + 1))
done
poll 30 covers_screen "$WID" || fail "the full screen window is $(xwininfo -id "$WID" | grep -E 'Width|Height' | tr '\n' ' ')"
poll 30 digits_at_least 200 || fail "the digits on the screen are not 200 px tall: runs of ink rows $(ink_runs)"
echo "full screen, runs of ink rows (px): $(ink_runs)"

# Escape: out of the full screen, into the large view's window.
n=0
while is_full_screen "$WID"; do
    [ $n -lt 10 ] || fail "Escape did not leave the full screen"
    xdotool windowactivate --sync "$WID" 2>/dev/null
    xdotool key --window "$WID" Escape
    poll 5 sh -c "! xprop -id $WID _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN"
    n=$((n + 1))
done
poll 30 sh -c "[ \$(xwininfo -id $WID | awk '/Height:/ {print \$2}') -gt 300 ]" ||
    fail "the large view's window is $(client_height "$WID") px tall after the full screen"
# Escape again: the view, place and size of before.
xdotool windowactivate --sync "$WID" 2>/dev/null
xdotool key --window "$WID" Escape
poll 30 outer_height_is "$WID" 76 || fail "back from the large view, the outer height is $(outer_height "$WID"), not 76"
poll 30 frame_at "$WID" 300 200 || fail "back from the large view, the frame is at $(frame_pos "$WID"), not 300 200"
echo "large view: PASS"
