#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The system ending the program (SIGTERM at shutdown, SIGHUP when its
# terminal goes, SIGINT) runs the close sequence: the settings are written
# and the program ends with status 0. A signal repeated while it closes (two
# SIGTERMs 5 ms apart, SIGTERMs every few milliseconds while a sound plays)
# changes nothing: still saved, still status 0, never ended by the signal.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config

# ended_well WHAT: waits for the program and checks its status and the save.
ended_well() {
    poll 10 app_ended || fail "$1 did not end the program"
    wait "$APP_PID" 2>/dev/null
    status=$?
    APP_PID=
    [ $status -eq 0 ] || fail "$1: the program ended with status $status, not 0: $(cat "$E2E_TMP/app.log")"
    grep -q '^WWVAlarm=' "$INI" || fail "$1: the close sequence did not save: $(cat "$INI")"
    grep -q '^mnuItemID=False$' "$INI" && grep -q '^TimeZone=7$' "$INI" || fail "$1: settings changed: $(cat "$INI")"
}

fresh_settings() {
    rm -f "$INI"
    printf '[Options]\nTimeZone=7\nmnuItemID=False\n%s' "${1:-}" >"$INI"
}

for sig in TERM HUP INT; do
    fresh_settings
    start_app "$BIN"
    kill -s "$sig" "$APP_PID"
    ended_well "SIG$sig"
    grep -q '^WWVAlarm=default.wav$' "$INI" || fail "SIG$sig: the close sequence did not save: $(cat "$INI")"
done

# term_until_gone: SIGTERM every 5 ms until the program has gone.
term_until_gone() {
    i=0
    while [ $i -lt 2000 ] && kill -s TERM "$APP_PID" 2>/dev/null; do
        sleep 0.005
        i=$((i + 1))
    done
}

for round in 1 2 3; do
    fresh_settings
    start_app "$BIN"
    kill -s TERM "$APP_PID"
    sleep 0.005
    kill -s TERM "$APP_PID" 2>/dev/null
    ended_well "two SIGTERMs 5 ms apart (round $round)"
    fresh_settings
    start_app "$BIN"
    term_until_gone
    ended_well "SIGTERMs every 5 ms (round $round)"
done

# From the moment the sound device opens for the WWV sound (SDL's disk
# driver, in real time into a file) through the sound, SIGTERMs every 5 ms
# until the program has gone.
SOUND="$E2E_TMP/one minute.wav"
write_wav "$SOUND" 8000 60
OUT="$E2E_TMP/device.raw"
playing() { [ -s "$OUT" ]; }
for round in 1 2 3; do
    rm -f "$OUT"
    fresh_settings "WWVAlarm=$SOUND
"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT" FAKE_TIME='2026-12-12 10:16:52' start_app "$BIN"
    poll 30 playing || fail "the WWV sound did not start: $(cat "$E2E_TMP/app.log")"
    term_until_gone
    ended_well "SIGTERMs every 5 ms during a sound (round $round)"
done
echo "PASS"
