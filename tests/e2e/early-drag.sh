#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A drag by the title bar at once after the window first appears, while the
# program still checks its first placement against the window manager's
# answers: the window stays where the user put it.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
poll 60 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\n' >"$INI"
for round in 1 2 3; do
    start_app "$BIN"
    framed() { xprop -id "$WID" _NET_FRAME_EXTENTS | grep -q '='; }
    poll 20 framed || fail "the window was not framed"
    set -- $(frame_pos "$WID")
    fx=$1 fy=$2
    set -- $(xprop -id "$WID" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    bar=$(($3 / 2))
    # Pressed in the title bar, 60 px from the frame's corner, and moved in
    # steps, as a hand does.
    xdotool mousemove "$((fx + 60))" "$((fy + bar))" mousedown 1
    xdotool mousemove "$((fx + 110))" "$((fy + bar + 60))"
    xdotool mousemove "$((fx + 160))" "$((fy + bar + 120))"
    xdotool mouseup 1
    moved() { [ "$(frame_pos "$WID")" = "$((fx + 100)) $((fy + 120))" ]; }
    poll 10 moved || fail "round $round: the window manager did not move the window: at $(frame_pos "$WID"), from $fx $fy"
    # The program's checks of the first placement end 1.3 s after the show;
    # for twice as long nothing may put the window back.
    not_moved() { ! moved; }
    observe_for 3 not_moved || fail "round $round: the drag was undone: at $(frame_pos "$WID"), dragged to $((fx + 100)) $((fy + 120))"
    kill "$APP_PID"
    poll 20 app_ended || fail "the program did not end"
    rm -f "$INI"
    printf '[Options]\nTimeZone=13\n' >"$INI"
done
echo "PASS"
