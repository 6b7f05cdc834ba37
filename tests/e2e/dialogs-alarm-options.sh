#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# F6 in the real main window opens the "Alarm Options" window, modal, over
# the main window; closing it by its close box saves the two alarm files.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
poll 30 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\n' >"$INI"
start_app "$BIN"

press_until F6 "Alarm Options" || fail "F6 did not open the Alarm Options window"
DLG=$(named_window "Alarm Options")

main_hex=$(printf '0x%x' "$WID")
xprop -id "$DLG" WM_TRANSIENT_FOR | grep -qi "$main_hex" ||
    fail "the dialog is not transient for the main window: $(xprop -id "$DLG" WM_TRANSIENT_FOR)"
xprop -id "$DLG" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ||
    fail "the dialog is not modal: $(xprop -id "$DLG" _NET_WM_STATE)"
# Stacked above the main window (the list runs from bottom to top).
above() {
    stack=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    pos_main=0; pos_dlg=0; i=0
    for w in $stack; do
        i=$((i + 1))
        [ $((w)) -eq "$WID" ] && pos_main=$i
        [ $((w)) -eq "$DLG" ] && pos_dlg=$i
    done
    [ "$pos_main" -gt 0 ] && [ "$pos_dlg" -gt "$pos_main" ]
}
poll 5 above || fail "the dialog is not above the main window: $(xprop -root _NET_CLIENT_LIST_STACKING)"

# Nothing is written while it is open; its close box writes both alarm keys.
grep -q '^IDAlarm=' "$INI" && fail "the alarm keys were written before a save point"
close_by_wm "$DLG"
poll 10 sh -c "! xdotool search --onlyvisible --name '^Alarm Options\$' >/dev/null 2>&1" ||
    fail "the close box did not close the dialog"
poll 10 grep -q '^IDAlarm=default.wav' "$INI" || fail "closing the dialog did not save IDAlarm: $(cat "$INI")"
grep -q '^WWVAlarm=default.wav' "$INI" || fail "closing the dialog did not save WWVAlarm"
kill -0 "$APP_PID" || fail "the program ended with the dialog"

close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end when closed"
echo "PASS"
