#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The window rules under the window manager that scripts/with-x11 started
# (LUMETICK_WM), in two program runs:
#  1. a first start: the client area placed at 855, 1125 twips; the clocks,
#     "Local" and the alarm-clock picture inside the client area whatever
#     the frame takes, no clock's box cut (seen in a picture of the window);
#     F7, Escape and clicks switching the views and always finding the way
#     back, a click at any of nine points across the compact strip included;
#     the minimized title; the flash from the normal state ending where it
#     began (state, place and size); closing stores the frame's place;
#  2. a start with that place and "Always on Top" stored: the frame back at
#     the stored place, above others; a second start brings the minimized
#     window forward; the flash from the minimized state ends minimized and
#     the window comes back at its place and size.
. "$(dirname "$0")/lib.sh"
BIN=$1
SHOT=$2
new_config
poll 60 wm_ready || fail "no window manager on the display"
echo "window manager: ${LUMETICK_WM:-openbox}"

frame_size() {
    set -- "$1" $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    w=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$1" | awk '/Height:/ {print $2}')
    echo "$((w + ${2:-0} + ${3:-0}))x$((h + ${4:-0} + ${5:-0}))"
}
client_width() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }
client_pos() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {print x, $4}'; }
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }
mapped() { xwininfo -id "$1" | grep -q IsViewable; }
normal() { mapped "$1" && ! is_minimized "$1" && ! xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED; }
above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
client_height_is() { [ "$(client_height "$1")" -eq "$2" ]; }
client_height_below() { [ "$(client_height "$1")" -lt "$2" ]; }
frame_is() { [ "$(frame_pos "$1") $(frame_size "$1")" = "$2" ]; }
# Where the window stands: frame corner and outer size.
where() { echo "$(frame_pos "$1") $(frame_size "$1")"; }
# The same with the client area and the frame's extents, for a failure's
# message.
described() {
    echo "$(where "$1") (client $(client_pos "$1") $(client_width "$1")x$(client_height "$1"), extents $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p'))"
}
# The content is never cut: "Local" ends 3975 twips (265 px) from the left,
# and the top row (the alarm-clock picture, 300 twips, 20 px) is always in
# view, below the menu bar in the full view (at least 17 px more).
content_fits() {
    [ "$(client_width "$1")" -ge 265 ] || fail "$2: the client area is $(client_width "$1") px wide: \"Local\" is cut"
    [ "$(client_height "$1")" -ge "$3" ] || fail "$2: the client area is $(client_height "$1") px high, less than $3"
}
# press KEY: the main window takes KEY (the first press can come before the
# program has seen that it has the focus).
press() {
    xdotool windowactivate --sync "$WID" 2>/dev/null || true
    xdotool key --window "$WID" "$1"
}
click_surface() {
    # The window's own surface between the UTC clock (ending at 1335 twips,
    # 89 px) and the alarm-clock picture (from 1440 twips, 96 px): there in
    # every view, even where the compact client area is one row of clocks.
    # The pointer is seen there before the press, so that a busy window
    # manager cannot take the press as one on its frame.
    xdotool mousemove --sync --window "$WID" 92 $(($(client_height "$WID") - 3)) click 1
}
pointer() { xdotool getmouselocation 2>/dev/null; }
titles_spy() {
    xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
    SPY=$!
}
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }

# ---- run 1: a first start ----
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\n' >"$INI"
FAKE_TIME='2026-12-12 10:16:12' start_app "$BIN"
# 855, 1125 twips are 57, 75 pixels at 96 dpi.
client_at() { framed "$1" && [ "$(client_pos "$1")" = "57 75" ]; }
poll 20 client_at "$WID" || fail "first placement: the client area is at $(client_pos "$WID"), not 57 75"
poll 20 title_is "$WID" "Lumetick" || fail "title is '$(title "$WID")', not Lumetick"
# 4050 x 1145 twips are 270 x 76 pixels where the frame leaves room for the
# content; with a thicker frame the window grows instead of cutting it.
# The Motif hints let the window manager maximize the window (the flash
# does, for moments), though the frame shows no maximize button.
maximize_declared() {
    set -- $(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= *//p' | tr -d ,)
    [ $# -ge 3 ] || return 0 # no hints: everything allowed
    flags=$(($1)) functions=$(($2)) decorations=$(($3))
    if [ $((flags & 1)) -ne 0 ]; then
        if [ $((functions & 1)) -ne 0 ]; then [ $((functions & 16)) -eq 0 ] || return 1
        else [ $((functions & 16)) -ne 0 ] || return 1; fi
    fi
    [ $((flags & 2)) -eq 0 ] || [ $((decorations & 1)) -ne 0 ] || [ $((decorations & 64)) -eq 0 ]
}
maximize_declared "$WID" || fail "the Motif hints deny the maximize function: $(xprop -id "$WID" _MOTIF_WM_HINTS)"
# A busy window manager frames a new window first with its defaults and then
# with its theme's extents: the full view is the frame once it reads the same
# a second apart.
frame_settled() { a=$(where "$WID"); sleep 1; [ "$a" = "$(where "$WID")" ]; }
poll 30 frame_settled || fail "the frame did not settle: $(described "$WID")"
full=$(where "$WID")
content_fits "$WID" "full view" 37
echo "full view: frame $full, client $(client_width "$WID")x$(client_height "$WID")"
full_h=$(client_height "$WID")

# F7: the compact view. Escape and a click on the surface switch back and
# forth; each way back ends at the full view's size, each way in shorter.
n=0
until client_height_below "$WID" "$full_h"; do
    [ $n -ge 10 ] && fail "F7 did not enter the compact view: $(where "$WID")"
    press F7
    poll 2 client_height_below "$WID" "$full_h"
    n=$((n + 1))
done
content_fits "$WID" "compact view" 20
# No clock's box is cut: in a picture of the client area, the lower border
# of the UTC clock's box (row 16 from the top of the row of clocks, x 32 to
# 89) stands out from the box's inside (row 2), as its upper border (row 0)
# does.
boxes_whole() {
    [ "$(client_height "$WID")" -ge 20 ] || return 1
    for row in 0 2 16; do
        "$SHOT" --window "$WID" "$E2E_TMP/row$row.png" 40 "$row" 40 1 || return 1
        eval "l$row=\$(\"\$SHOT\" --background \"\$E2E_TMP/row$row.png\")" || return 1
    done
    awk -v a="$l0" -v b="$l2" -v c="$l16" 'BEGIN { d0 = a - b; d16 = c - b; if (d0 < 0) d0 = -d0; if (d16 < 0) d16 = -d16;
        exit !(d0 > 0.2 && d16 > 0.2) }'
}
# Xwayland gives no pictures of its windows (every pixel reads black): the
# sizes above are all there is to go by.
if [ -x "$SHOT" ] && [ "${LUMETICK_WM-}" != mutter-xwayland ]; then
    poll 10 boxes_whole || fail "compact view: the UTC clock's box is cut (luminance of its rows 0, 2, 16: $l0 $l2 $l16; client $(client_width "$WID")x$(client_height "$WID"))"
fi
compact=$(where "$WID")
echo "compact view: frame $compact, client $(client_width "$WID")x$(client_height "$WID")"
for way in click Escape click; do
    if [ $way = click ]; then click_surface; else press Escape; fi
    poll 20 client_height_is "$WID" "$full_h" ||
        fail "$way in the compact view did not bring the full view back: $(where "$WID"), full was $full; pointer $(pointer)"
    if [ $way = click ]; then press Escape; else click_surface; fi
    poll 20 frame_is "$WID" "$compact" || fail "the way into the compact view ended at $(where "$WID"), not $compact"
done
click_surface
poll 20 client_height_is "$WID" "$full_h" || fail "the last click did not bring the full view back: $(where "$WID"); pointer $(pointer)"
poll 20 frame_is "$WID" "$full" || fail "the full view is at $(where "$WID"), not $full"
poll 20 frame_is "$WID" "$full" || fail "the full view is at $(where "$WID"), not $full"

# The minimized title: zone 13's UTC time and " Zulu".
minimize "$WID" || fail "the window manager did not minimize the window"
poll 20 sh -c "xdotool getwindowname $WID | grep -q ' Zulu\$'" || fail "minimized title is '$(title "$WID")'"
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowmap "$WID"
poll 20 normal "$WID" || fail "the window did not come back from the task bar"
poll 20 title_is "$WID" "Lumetick" || fail "restored title is '$(title "$WID")'"
poll 20 frame_is "$WID" "$full" || fail "restored at $(where "$WID"), not $full"

# The flash from the normal state at 10:16:59 (the announcement's sound is
# off): the window ends normal, where it was and as large as it was, and
# stays so once the program's watch on the window manager's answers ends.
titles_spy
stdbuf -oL xprop -spy -id "$WID" _NET_WM_STATE WM_STATE >"$E2E_TMP/states" 2>/dev/null &
STATES_SPY=$!
poll 60 flashed || { kill $SPY $STATES_SPY; fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"; }
kill $SPY
ended_as_before() { normal "$WID" && title_is "$WID" "Lumetick" && frame_is "$WID" "$full"; }
poll 20 ended_as_before || { kill $STATES_SPY; fail "after the flash from normal: $(described "$WID") $(xprop -id "$WID" _NET_WM_STATE), was $full"; }
# Past the program's watch on the window manager's answers nothing corrects
# a late one, and no event tells that none is coming: the end is watched
# for a while, and must hold.
wait_out_flash_watch
left_as_before() { ! ended_as_before; }
observe_for 2 left_as_before || {
    kill $STATES_SPY
    fail "after the flash from normal the window moved on: $(described "$WID") $(xprop -id "$WID" _NET_WM_STATE), was $full"
}
kill $STATES_SPY
# The window manager followed the maximize requests (the Motif hints allow
# them).
grep -q MAXIMIZED "$E2E_TMP/states" || fail "the flash never maximized the window: $(sort -u "$E2E_TMP/states")"
# Each state is held long enough to be seen: the window was seen minimized
# (iconic) at least three times.
iconic_phases() { grep -c 'window state: Iconic' "$1"; }
[ "$(iconic_phases "$E2E_TMP/states")" -ge 3 ] ||
    fail "the flash from normal was seen minimized $(iconic_phases "$E2E_TMP/states") times, not 3 or more"
echo "flash from normal: seen minimized $(iconic_phases "$E2E_TMP/states") times"

# After the flash (which must come at its time first): a click anywhere on
# the compact strip but the alarm-clock picture (96 to
# 116 px) brings the full view back: nine points across it, on the clocks,
# their captions and the gaps, at the strip's middle height.
for x in 4 20 45 75 92 122 150 200 258; do
    press Escape
    poll 20 frame_is "$WID" "$compact" || fail "Escape did not enter the compact view: $(where "$WID")"
    xdotool mousemove --sync --window "$WID" "$x" "$(($(client_height "$WID") / 2))" click 1
    poll 20 client_height_is "$WID" "$full_h" ||
        fail "a click at $x px on the compact strip did not bring the full view back: $(where "$WID"); pointer $(pointer)"
done
poll 20 frame_is "$WID" "$full" || fail "after the clicks the full view is at $(where "$WID"), not $full"

set -- $full
net_close_window "$WID" || fail "could not ask the window manager to close the window"
poll 20 app_ended || fail "the program did not end when closed"
grep -q "^PositionTop=$(($2 * 15))\$" "$INI" && grep -q "^PositionLeft=$(($1 * 15))\$" "$INI" ||
    fail "the stored position is not the frame's ($1 $2 px): $(grep Position "$INI" | tr '\n' ' ')"

# ---- run 2: the stored place, above others, a second start, the flash
# from the minimized state ----
sed -i 's/^mnuItemOnTop=.*//' "$INI"
printf 'mnuItemOnTop=True\n' >>"$INI"
FAKE_TIME='2026-12-12 10:16:35' start_app "$BIN"
poll 20 frame_at "$WID" "$1" "$2" || fail "second run: the frame is at $(frame_pos "$WID"), not $1 $2"
poll 20 above "$WID" || fail "the stored tick did not put the window above others"
poll 20 frame_is "$WID" "$full" || fail "second run: at $(where "$WID"), not $full"
minimize "$WID" || fail "the window manager did not minimize the window"
timeout 30 "$BIN" >"$E2E_TMP/second.log" 2>&1 || fail "the second start failed: $(cat "$E2E_TMP/second.log")"
poll 20 normal "$WID" || fail "the second start did not bring the window out of the task bar"
poll 20 frame_is "$WID" "$full" || fail "after the second start: $(where "$WID"), not $full"

minimize "$WID" || fail "the window manager did not minimize the window again"
titles_spy
stdbuf -oL xprop -spy -id "$WID" WM_STATE >"$E2E_TMP/states2" 2>/dev/null &
STATES_SPY=$!
# The minimized window's title reads "10:16 Zulu" before the flash as well:
# the flash (at 10:16:59) is over once the title reads "10:17 Zulu".
past_flash() { grep -q '"10:17 Zulu"' "$E2E_TMP/titles"; }
poll 60 past_flash || { kill $SPY $STATES_SPY; fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"; }
kill $SPY
# Iconic: some window managers unmap the window, others (mutter) keep it
# mapped and hide it themselves; WM_STATE tells for all.
iconic() { xprop -id "$1" WM_STATE | grep -q 'state: Iconic'; }
ended_minimized() { is_minimized "$WID" && iconic "$WID" && title "$WID" | grep -q ' Zulu$'; }
poll 20 ended_minimized || fail "the flash from minimized did not end minimized: $(xprop -id "$WID" _NET_WM_STATE)"
# As after the flash from normal: past the watch, the end must hold.
wait_out_flash_watch
left_minimized() { ! ended_minimized; }
observe_for 2 left_minimized ||
    fail "after the flash from minimized the window did not stay minimized: $(xprop -id "$WID" _NET_WM_STATE)"
kill $STATES_SPY
# Shown between its minimized phases: seen normal (mapped, not iconic)
# three times or more, and iconic again after each.
[ "$(grep -c 'window state: Normal' "$E2E_TMP/states2")" -ge 3 ] ||
    fail "the flash from minimized showed the window $(grep -c 'window state: Normal' "$E2E_TMP/states2") times, not 3 or more: $(tr '\n' ' ' <"$E2E_TMP/states2"); the program said: $(cat "$E2E_TMP/app.log")"
echo "flash from minimized: seen shown $(grep -c 'window state: Normal' "$E2E_TMP/states2") times"
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowmap "$WID"
poll 20 normal "$WID" || fail "the window did not come back after the flash"
poll 20 frame_is "$WID" "$full" || fail "after the flash from minimized it came back at $(where "$WID"), not $full"
above "$WID" || fail "not above others after the flash: $(xprop -id "$WID" _NET_WM_STATE)"
net_close_window "$WID"
poll 20 app_ended || fail "the program did not end when closed"
echo "PASS"
