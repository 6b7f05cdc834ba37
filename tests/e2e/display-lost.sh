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
untick_id_sound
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
