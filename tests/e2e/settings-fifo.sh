#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A named pipe in place of the settings file: the program starts as on a
# first start without opening it, says so once on standard error, and
# SIGTERM still ends it at once, leaving the pipe as it was.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
mkfifo "$INI"
start_app "$BIN"
# With nothing stored, the first-start zone dialog comes up.
poll 10 named_window "Select Time Zone" || fail "the first-start zone dialog did not appear"
n=$(grep -c "^Lumetick: settings in $INI are neither read nor saved: it is a named pipe$" "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "expected the pipe told once on standard error, got $n: $(cat "$E2E_TMP/app.log")"
kill -s TERM "$APP_PID"
poll 10 app_ended || fail "SIGTERM did not end the program"
wait "$APP_PID" 2>/dev/null
APP_PID=
[ -p "$INI" ] || fail "the named pipe was replaced: $(ls -l "$INI")"
n=$(grep -c "$INI" "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "the pipe was told $n times: $(cat "$E2E_TMP/app.log")"
echo "PASS"
