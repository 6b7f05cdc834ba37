#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The X server going away under the running program (a dropped remote
# session) ends it, as Qt does, with status 1; the settings changed in the
# session are saved first.
. "$(dirname "$0")/lib.sh"
BIN=$1
[ -n "$WITH_X11_SERVER_PID" ] || fail "run under scripts/with-x11"
new_config
printf '[Options]\nTimeZone=7\n' >"$INI"
start_app "$BIN"
# F5 starts the reminder (the title counts down) once the window has the
# keyboard; then F3 unticks "Sound ID Reminder" and F5 stops the reminder
# again: the title back to "Lumetick" shows that F3 was handled before.
n=0
until title_is "$WID" "( 10 ) Lumetick"; do
    [ $n -lt 10 ] || fail "F5 did not start the reminder: [$(title "$WID")]"
    xdotool windowactivate --sync "$WID" 2>/dev/null
    xdotool key --window "$WID" F5
    poll 2 title_is "$WID" "( 10 ) Lumetick"
    n=$((n + 1))
done
xdotool key --window "$WID" F3 F5
poll 30 title_is "$WID" Lumetick || fail "F3 F5 were not handled: [$(title "$WID")]"
grep -q mnuItemID "$INI" && fail "settings written before the end: $(cat "$INI")"

kill "$WITH_X11_SERVER_PID"
poll 30 app_ended || fail "the program did not end when the display went"
wait "$APP_PID"
status=$?
APP_PID=
[ $status -eq 1 ] || fail "the program ended with status $status: $(cat "$E2E_TMP/app.log")"
grep -q '^mnuItemID=False$' "$INI" && grep -q '^PositionTop=' "$INI" && grep -q '^IDAlarm=default.wav$' "$INI" ||
    fail "the settings were not saved: $(cat "$INI")"
echo "PASS"
