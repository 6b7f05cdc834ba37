#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The settings file a symbolic link to /dev/zero, with both cores kept busy
# by two other programs: nothing is read, so the zone dialog comes up over
# the main window; the window manager's close request to the main window
# (a task bar's Close) ends the program, dialog and all, and so does SIGTERM.
. "$(dirname "$0")/lib.sh"
BIN=$1
PROBE=$2
new_config
ln -s /dev/zero "$INI"
sh -c 'while :; do :; done' &
BURNER1=$!
sh -c 'while :; do :; done' &
BURNER2=$!
trap 'kill $BURNER1 $BURNER2 2>/dev/null; cleanup' EXIT
for close in window-manager SIGTERM; do
    start_app "$BIN"
    poll 60 named_window "Select Time Zone" || fail "$close: the zone dialog did not come up"
    if [ $close = SIGTERM ]; then
        kill -s TERM "$APP_PID"
    else
        "$PROBE" close "$WID" 0 || fail "the close request could not be sent"
    fi
    poll 60 app_ended || fail "$close: the program did not end: $(cat "$E2E_TMP/app.log")"
    wait "$APP_PID"
    status=$?
    APP_PID=
    [ $status -eq 0 ] || fail "$close: the program ended with status $status: $(cat "$E2E_TMP/app.log")"
    [ "$(readlink "$INI")" = /dev/zero ] || fail "$close: the link was replaced: $(ls -l "$INI")"
done
echo "PASS"
