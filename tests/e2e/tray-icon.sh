#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The tray icon under a real window manager with a system tray (trayer, a
# small freedesktop tray): with the option ticked the icon is embedded in the
# tray; a click hides the main window and a second brings it back; its menu
# starts the reminder and ends the program, which stores the tick; and when
# the tray goes away while the window is hidden, the window comes back.
. "$(dirname "$0")/lib.sh"
BIN=$1
if ! command -v trayer >/dev/null 2>&1; then
    echo "SKIPPED: no system tray program for the test (install trayer: scripts/install-deps test)"
    exit 0
fi
new_config
printf '[Options]\nTimeZone=13\nmnuItemTray=True\n' >"$INI"
# The freedesktop tray over X (XEmbed), not a desktop's D-Bus service.
unset DBUS_SESSION_BUS_ADDRESS
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >"$E2E_TMP/trayer.log" 2>&1 &
TRAY_PID=$!
tray_up() { xdotool search --class '^trayer$' 2>/dev/null | grep -q .; }
poll 30 tray_up || fail "the tray did not start: $(cat "$E2E_TMP/trayer.log")"
start_app "$BIN"
poll 30 tray_icon_window || fail "no icon in the tray: $(cat "$E2E_TMP/app.log")"
ICON=$(tray_icon_window)
WID=$(main_window)
unmapped() { xwininfo -id "$1" | grep -q IsUnMapped; }
viewable() { xwininfo -id "$1" | grep -q IsViewable; }

# Clicks further apart than a double click (400 ms by default): the gap
# since the last click is the point, not a wait for anything, so the next
# click comes 0.6 s after the last one at the earliest.
last_click=0
click_icon() {
    left=$((last_click + 600 - $(now_ms)))
    [ $left -gt 0 ] && hold_for "$(awk -v ms=$left 'BEGIN { printf "%.3f", ms / 1000 }')"
    xdotool mousemove --window "$ICON" 8 8 click "$1"
    last_click=$(now_ms)
}
click_icon 1
poll 30 unmapped "$WID" || fail "a click on the icon did not hide the window"
click_icon 1
poll 30 viewable "$WID" || fail "a second click did not bring the window back"

# The menu, by its access keys: Start QSO.
# The menu: a window of the program's besides the main window and the icon.
menu_up() {
    for w in $(xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null); do
        [ "$w" != "$WID" ] && [ "$w" != "$ICON" ] && return 0
    done
    return 1
}
click_icon 3
poll 30 menu_up || fail "a right click did not open the icon's menu"
xdotool key s
counting() { title "$WID" | grep -Eq '^\( (10|9) \) Lumetick$'; }
poll 30 counting || fail "Start QSO from the tray did not start the reminder: [$(title "$WID")]"

# Hidden, then the tray goes away: the window comes back.
click_icon 1
poll 30 unmapped "$WID" || fail "the click did not hide the window again"
kill "$TRAY_PID"
poll 30 viewable "$WID" || fail "the window stayed hidden when the tray went away"

# A tray again: the icon comes back; Exit from its menu ends the program.
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >"$E2E_TMP/trayer.log" 2>&1 &
TRAY_PID=$!
poll 30 tray_icon_window || fail "the icon did not come back with the tray"
ICON=$(tray_icon_window)
click_icon 3
poll 30 menu_up || fail "a right click did not open the icon's menu"
xdotool key e
poll 30 app_ended || fail "Exit from the tray did not end the program"
grep -q '^mnuItemTray=True' "$INI" || fail "the tick was not stored: $(cat "$INI")"
kill "$TRAY_PID"
echo "PASS"
