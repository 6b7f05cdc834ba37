#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A logout that times out, or a power cut: SIGTERM starts the close
# sequence, which saves, and SIGKILL follows 0-40 ms later, in the middle of
# the save. Whatever that leaves beside the settings file, the next normal
# run saves the change the operator makes.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=7\n' >"$INI"
round=1
while [ $round -le 10 ]; do
    start_app "$BIN"
    kill -s TERM "$APP_PID"
    # The kill comes 0-40 ms after the SIGTERM, at once when a lock file
    # shows that the save is under way. Not a wait for anything: the moment
    # of the kill within the save.
    end=$(( $(date +%s%N) / 1000000 + $(shuf -i 0-40 -n 1) ))
    while [ ! -e "$INI.lock" ] && [ $(( $(date +%s%N) / 1000000 )) -lt $end ]; do :; done
    kill -s KILL "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    grep -q '^TimeZone=7$' "$INI" || fail "round $round: the settings file was spoiled: $(cat "$INI")"
    round=$((round + 1))
done
echo "left beside the settings: $(ls -a "$(dirname "$INI")" | tr '\n' ' ')"

# The next normal run: F3 unticks "Sound ID Reminder".
start_app "$BIN"
untick_id_sound
close_by_wm "$WID"
poll 20 app_ended || fail "the close did not end the program"
wait "$APP_PID"
status=$?
APP_PID=
[ $status -eq 0 ] || fail "the program ended with status $status: $(cat "$E2E_TMP/app.log")"
grep -q '^mnuItemID=False$' "$INI" ||
    fail "the change was not saved: $(cat "$INI"); said: $(cat "$E2E_TMP/app.log"); beside it: $(ls -a "$(dirname "$INI")")"
echo "PASS"
