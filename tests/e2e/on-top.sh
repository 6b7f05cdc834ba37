#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# "Always on Top" under a real window manager: off by default; ticked from
# the Options menu by the keyboard, the window manager keeps the window
# above others (_NET_WM_STATE_ABOVE) with the window where it stood; the
# state holds through the compact view (F7) and back, and through the silent
# alarm's flash; the tick is stored and a new start is above others at once.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\n' >"$INI"
above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
mapped() { xwininfo -id "$1" | grep -q IsViewable; }
# The flash comes at 10:16:59: forty seconds for the start and the steps
# before it, also on a busy machine. Its titles are watched from the start.
launched=$(now_ms)
FAKE_TIME='2026-12-12 10:16:19' start_app "$BIN"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
TITLE_SPY=$!
poll 60 wm_ready || fail "no window manager"
poll 30 outer_height_is "$WID" 76 || fail "outer height $(outer_height "$WID"), not 76"
above "$WID" && fail "above others before the option was ticked: $(xprop -id "$WID" _NET_WM_STATE)"
pos=$(frame_pos "$WID")

# Options > Always on Top, by its access keys: Alt+O, T takes the item at
# once (the T is its own in the menu).
n=0
until above "$WID"; do
    [ $n -ge 5 ] && fail "the menu did not put the window above others: $(xprop -id "$WID" _NET_WM_STATE)"
    xdotool windowactivate --sync "$WID" 2>/dev/null
    xdotool key --window "$WID" alt+o
    # The menu is seen open, or the wait ends and the keys are tried all the same.
    # The item's key as the keyboard gives it, which the open menu holds (a
    # key sent to the main window as an event of its own can miss the menu
    # on a busy machine).
    poll 5 menu_open
    xdotool key t
    poll 10 above "$WID"
    n=$((n + 1))
done
poll 30 mapped "$WID" || fail "the window was not shown again"
poll 30 frame_at "$WID" $pos || fail "the window moved from $pos to $(frame_pos "$WID")"
poll 30 outer_height_is "$WID" 76 || fail "outer height $(outer_height "$WID") after the change, not 76"

xdotool windowactivate --sync "$WID" 2>/dev/null
xdotool key --window "$WID" F7
poll 30 outer_height_is "$WID" 53 || fail "F7: compact outer height $(outer_height "$WID"), not 53"
above "$WID" || fail "not above others in the compact view: $(xprop -id "$WID" _NET_WM_STATE)"
compact=$(client_height "$WID")
xdotool mousemove --window "$WID" 4 $((compact - 3)) click 1
poll 30 outer_height_is "$WID" 76 || fail "the click did not bring the full view back"
above "$WID" || fail "not above others after the full view came back"

# The flash at 10:16:59 runs the window through minimized and maximized;
# the steps above must have been done before it.
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }
flashed && fail "the steps before the flash took too long: it came during them"
[ $(($(now_ms) - launched)) -lt 40000 ] || fail "the steps before the flash took too long"
poll 60 flashed || fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"
stop_spy
settled() {
    title_is "$WID" "Lumetick" && mapped "$WID" && ! xprop -id "$WID" _NET_WM_STATE | grep -q HIDDEN
}
poll 30 settled || fail "the window did not end normal after the flash: $(xprop -id "$WID" _NET_WM_STATE)"
# Once the program no longer answers the window manager, nothing must take
# the window from above others: no event tells that a late answer will not
# come, so the window is watched for a while.
wait_out_flash_watch
not_above() { ! above "$WID"; }
observe_for 2 not_above || fail "not above others after the flash: $(xprop -id "$WID" _NET_WM_STATE)"
settled || fail "the window left the normal state after the flash: $(xprop -id "$WID" _NET_WM_STATE)"

app_ended && { wait "$APP_PID"; fail "the program ended before F8, with status $?: $(cat "$E2E_TMP/app.log")"; }
xdotool windowactivate --sync "$WID" 2>/dev/null
xdotool key --window "$WID" F8
poll 30 app_ended || fail "F8 did not end the program"
wait "$APP_PID"
status=$?
[ $status -eq 0 ] || fail "the program ended with status $status after F8: $(cat "$E2E_TMP/app.log")"
grep -q '^mnuItemOnTop=True' "$INI" || fail "the tick was not stored: $(cat "$INI")"

# A new start: above others from the start.
start_app "$BIN"
poll 30 above "$WID" || fail "the stored tick did not put the new window above others"
poll 30 outer_height_is "$WID" 76 || fail "outer height $(outer_height "$WID") at the new start, not 76"
echo "PASS"
