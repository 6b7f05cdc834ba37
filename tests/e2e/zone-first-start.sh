#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's first start with no settings file: the main window
# appears and the zone dialog opens over it, modally. The dialog's close box
# (through the window manager) hides it without a choice; the zone picked
# later from the menu by keyboard, with following the system zone (offered
# ticked at a first start) unticked, drives the minimized title, and closing
# saves both.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
rm -f "$INI"

ini_value() { sed -n "s/^$1=//p" "$INI"; }

zone_dialog() {
    for w in $(xdotool search --onlyvisible --name '^Select Time Zone$' 2>/dev/null); do
        echo "$w"; return 0
    done
    return 1
}
no_zone_dialog() { ! zone_dialog >/dev/null; }
menu_open() {
    for w in $(xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q MENU && return 0
    done
    return 1
}

export TZ=UTC DONT_FAKE_MONOTONIC=1
FAKE_TIME='2026-12-12 10:15:00' start_app "$BIN"

poll 10 zone_dialog || fail "the zone dialog did not open at the first start"
DLG=$(zone_dialog)
# A dialog of the main window: no task bar entry of its own.
xprop -id "$DLG" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$WID")" ||
    fail "the zone dialog is not transient for the main window: $(xprop -id "$DLG" WM_TRANSIENT_FOR)"
xprop -id "$DLG" _NET_WM_WINDOW_TYPE | grep -q DIALOG || fail "the zone dialog is not a dialog window"
# Its client area: 4095 x 2640 twips at 6075, 3795 twips.
geometry=$(xwininfo -id "$DLG" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
[ "$geometry" = "405 253 273 176" ] || fail "zone dialog client geometry is $geometry, not 405 253 273 176"

# Its close box, through the window manager: hidden, not destroyed.
close_by_wm "$DLG"
poll 5 no_zone_dialog || fail "the close box did not hide the zone dialog"
xwininfo -id "$DLG" >/dev/null 2>&1 || fail "the close box destroyed the zone dialog"
kill -0 "$APP_PID" || fail "the program ended"

# Settings > Time Zone, from the keyboard: the dialog opens again with the
# focus on the tick box (the list is disabled while the system zone is
# followed); Space unticks it, Shift+Tab goes back to the list, Down picks
# the first entry (+11 hours), and O&K by its access key closes it.
xdotool windowactivate --sync "$WID"
xdotool key --clearmodifiers alt+s
poll 5 menu_open || fail "Alt+S did not open the Settings menu"
xdotool key --clearmodifiers z
poll 5 zone_dialog || fail "Settings > Time Zone did not open the zone dialog"
DLG=$(zone_dialog)
xdotool windowactivate --sync "$DLG" 2>/dev/null || true
xdotool key --clearmodifiers space
xdotool key --clearmodifiers shift+Tab Down
xdotool key --clearmodifiers alt+k
poll 5 no_zone_dialog || fail "O&K did not close the zone dialog"

minimize "$WID" || fail "the window manager did not minimize the window"
# Local 10:15 plus 11 hours.
poll 5 title_is "$WID" "21:15 Zulu" || fail "minimized title is '$(title "$WID")', not '21:15 Zulu'"

xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowmap "$WID"
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end after its window was closed"
[ "$(ini_value TimeZone)" = "0" ] || fail "TimeZone is '$(ini_value TimeZone)', not 0"
[ "$(ini_value FollowSystemZone)" = "False" ] || fail "FollowSystemZone is '$(ini_value FollowSystemZone)', not False"
[ "$(ini_value IDAlarm)" = "default.wav" ] || fail "IDAlarm is '$(ini_value IDAlarm)'"
echo "ok: first-start dialog, close box hides it, zone chosen from the menu, saved"
