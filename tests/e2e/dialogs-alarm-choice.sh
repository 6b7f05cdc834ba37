#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A sound chosen in the real "Alarm Options" window (through the real file
# dialog) and confirmed with "&OK" is kept: the window stays loaded while
# hidden, and File > Exit (F8) in the main window closes it, which saves the
# alarm files.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
poll 30 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\n' >"$INI"
SOUND="$E2E_TMP/new-id.wav"
cp "$(dirname "$BIN")/default.wav" "$SOUND" || fail "no default.wav beside the program"
start_app "$BIN"

press_until F6 "Alarm Options" || fail "F6 did not open the Alarm Options window"
DLG=$(named_window "Alarm Options")
xdotool windowactivate --sync "$DLG" 2>/dev/null
# The "ID Reminder" button is first in the focus order.
open_chooser() {
    xdotool windowactivate --sync "$DLG" 2>/dev/null
    xdotool key --window "$DLG" space
    poll 2 sh -c "xdotool search --onlyvisible --classname '^lumetick\$' getwindowname %@ 2>/dev/null | grep -qv -e '^Lumetick\$' -e '^Alarm Options\$'"
}
poll 10 open_chooser || fail "the ID Reminder button did not open a file dialog"
CHOOSER=""
for w in $(xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null); do
    [ "$w" = "$WID" ] || [ "$w" = "$DLG" ] || CHOOSER=$w
done
[ -n "$CHOOSER" ] || fail "no file dialog found"
xdotool windowactivate --sync "$CHOOSER" 2>/dev/null
# The file name field has the focus: type the path and confirm it.
xdotool type --delay 20 --window "$CHOOSER" "$SOUND"
xdotool key --window "$CHOOSER" Return
poll 10 sh -c "! xwininfo -id $CHOOSER 2>/dev/null | grep -q IsViewable" || fail "the file dialog did not close"

# "&OK" hides the dialog; nothing is written yet.
xdotool windowactivate --sync "$DLG" 2>/dev/null
xdotool key --window "$DLG" alt+o
poll 10 sh -c "! xdotool search --onlyvisible --name '^Alarm Options\$' >/dev/null 2>&1" ||
    fail "&OK did not hide the dialog"
grep -q '^IDAlarm=' "$INI" && fail "the alarm keys were written before a save point: $(cat "$INI")"

# F8 ends the program, which closes the hidden dialog and so saves its choice.
xdotool windowactivate --sync "$WID" 2>/dev/null
xdotool key --window "$WID" F8
poll 10 app_ended || fail "F8 did not end the program"
grep -qx "IDAlarm=$SOUND" "$INI" || fail "the chosen ID sound was not saved: $(cat "$INI")"
grep -q '^WWVAlarm=default.wav' "$INI" || fail "WWVAlarm was not saved: $(cat "$INI")"
echo "PASS"
