#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The system ending the program (SIGTERM at shutdown, SIGHUP when its
# terminal goes, SIGINT) runs the close sequence: the settings are written
# and the program ends.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
for sig in TERM HUP INT; do
    rm -f "$INI"
    printf '[Options]\nTimeZone=7\nmnuItemID=False\n' >"$INI"
    start_app "$BIN"
    kill -s "$sig" "$APP_PID"
    poll 10 app_ended || fail "SIG$sig did not end the program"
    wait "$APP_PID" 2>/dev/null
    grep -q '^WWVAlarm=default.wav$' "$INI" || fail "SIG$sig: the close sequence did not save: $(cat "$INI")"
    grep -q '^mnuItemID=False$' "$INI" && grep -q '^TimeZone=7$' "$INI" || fail "SIG$sig: settings changed: $(cat "$INI")"
    APP_PID=
done
echo "PASS"
