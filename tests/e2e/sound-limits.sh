#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What one alarm sound may cost is bounded: a 2 GiB WAV whose header and
# size agree (a sparse file) and a 244-byte WAV that claims a rate of 2 Hz
# are refused with one line on standard error naming the file and the limit;
# nothing plays, and the program goes on and ends as usual. The program runs
# under a limit on its address space, so that a build that tries to load the
# 2 GiB file fails here instead of taking the machine's memory.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
OUT="$E2E_TMP/device.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT"

HUGE="$E2E_TMP/huge.wav"
DATA=$((2 * 1024 * 1024 * 1024 - 256))
wav_header 8000 "$DATA" >"$HUGE"
truncate -s $((DATA + 44)) "$HUGE"
SLOW="$E2E_TMP/two hertz.wav"
{ wav_header 2 200; head -c 200 /dev/zero | tr '\000' '\200'; } >"$SLOW"
[ "$(wc -c <"$SLOW")" -eq 244 ] || fail "the 2 Hz file is not 244 bytes"

# run CASE FILE LIMIT_TEXT
run() {
    rm -f "$INI" "$OUT"
    printf '[Options]\nTimeZone=7\nWWVAlarm=%s\n' "$2" >"$INI"
    FAKE_TIME='2026-12-12 10:16:54' start_app sh -c 'ulimit -v 1500000 && exec "$0"' "$BIN"
    said() { grep -F "$2" "$E2E_TMP/app.log" | grep -qF "$3"; }
    poll 20 said "$@" || fail "$1: no line on standard error: $(cat "$E2E_TMP/app.log")"
    [ "$(grep -cF "$2" "$E2E_TMP/app.log")" -eq 1 ] || fail "$1: more than one line: $(cat "$E2E_TMP/app.log")"
    # The second passes on: the clock, whose title comes back, runs again.
    poll 5 title_is "$WID" Lumetick || fail "$1: the title is '$(title "$WID")'"
    [ ! -e "$OUT" ] || fail "$1: a device was opened"
    kill -s TERM "$APP_PID"
    poll 10 app_ended || fail "$1: the program did not end"
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    grep -q '^PositionTop=' "$INI" || fail "$1: the settings were not saved: $(cat "$INI")"
}

run "2 GiB file" "$HUGE" "16 MiB"
run "2 Hz file" "$SLOW" "10 Hz"
echo "PASS"
