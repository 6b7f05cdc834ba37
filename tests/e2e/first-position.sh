#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A first start places the window's client area (not its frame) at 855, 1125
# twips from the screen's top-left corner. Closing stores the frame's corner,
# and the next start puts the frame back there, so the client area comes back
# to the same place.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
poll 60 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\n' >"$INI"
client_pos() {
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {print $4}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y:/ {print $4}')
    echo "$x $y"
}
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }
# 855, 1125 twips are 57, 75 pixels at 96 dpi.
client_at() { framed "$1" && [ "$(client_pos "$1")" = "57 75" ]; }
not_client_at() { ! client_at "$1"; }
for i in 1 2; do
    start_app "$BIN"
    poll 30 client_at "$WID" || fail "start $i: the client area is at $(client_pos "$WID"), not 57 75"
    # Once there, it must not move again: no event says that no late move
    # is coming, so a window of time gives one the chance to show itself.
    observe_for 2 not_client_at "$WID" || fail "start $i: the client area moved to $(client_pos "$WID")"
    frame=$(frame_pos "$WID")
    close_by_wm "$WID"
    poll 30 app_ended || fail "start $i: the program did not end"
    set -- $frame
    grep -q "^PositionTop=$(($2 * 15))\$" "$INI" && grep -q "^PositionLeft=$(($1 * 15))\$" "$INI" ||
        fail "start $i: the stored position is not the frame's ($frame px): $(grep Position "$INI" | tr '\n' ' ')"
done
echo "PASS"
