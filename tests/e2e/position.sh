#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A saved position comes back exactly: three starts and closes through the
# window manager leave the stored position as it was.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=13\nPositionTop=1500\nPositionLeft=3000\n' >"$INI"
for i in 1 2 3; do
    start_app "$BIN"
    # 3000, 1500 twips are 200, 100 pixels: the frame's top-left corner.
    poll 5 frame_at "$WID" 200 100 || fail "start $i: the frame is at $(frame_pos "$WID"), not 200 100"
    close_by_wm "$WID"
    poll 10 app_ended || fail "start $i: the program did not end"
    grep -q '^PositionTop=1500$' "$INI" && grep -q '^PositionLeft=3000$' "$INI" ||
        fail "start $i: the position moved: $(grep Position "$INI" | tr '\n' ' ')"
done
echo "PASS"
