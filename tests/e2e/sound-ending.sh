#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A request to end the program while a long alarm sound plays stops the
# sound at once and runs the close sequence: SIGTERM (as at logout or
# shutdown), a storm of a thousand of them, the close box, and File > Exit by
# its key F8. The WWV sound (ten minutes) plays through SDL's disk driver in
# real time into a file, whose size tells how much of it was played.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
SOUND="$E2E_TMP/ten minutes.wav"
write_wav "$SOUND" 8000 600
SOUND_BYTES=4800000
OUT="$E2E_TMP/device.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT"

played_bytes() { wc -c <"$OUT"; }
played_a_second() { [ -s "$OUT" ] && [ "$(played_bytes)" -ge 8000 ]; }

sigterm() { kill -s TERM "$APP_PID"; }
storm() {
    i=0
    while [ $i -lt 1000 ] && kill -s TERM "$APP_PID" 2>/dev/null; do i=$((i + 1)); done
}
# The alarm's flash may still be taking the window through its states when
# the sound is under way, and Alt+F4 given while the window manager has
# taken the focus from it closes nothing (1 of 8 runs): the close is asked
# for again until the program ends.
close_box() {
    for i in 1 2 3 4 5; do
        close_by_wm "$WID"
        poll 5 app_ended && return 0
    done
}
exit_key() {
    xdotool windowactivate --sync "$WID" 2>/dev/null
    xdotool key --window "$WID" F8
}

# run CASE ACTION SAVES_ALARM_FILES
run() {
    rm -f "$INI" "$OUT"
    printf '[Options]\nTimeZone=7\nmnuItemID=False\nWWVAlarm=%s\n' "$SOUND" >"$INI"
    FAKE_TIME='2026-12-12 10:16:54' start_app "$BIN"
    # Under way: a second of it (8000 bytes) has gone to the device.
    poll 30 played_a_second || fail "$1: the WWV sound did not start: $(played_bytes) bytes; $(cat "$E2E_TMP/app.log")"
    "$2"
    poll 30 app_ended || fail "$1: the program did not end during the sound"
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    [ "$(played_bytes)" -lt $((SOUND_BYTES / 20)) ] || fail "$1: the sound went on: $(played_bytes) bytes played"
    grep -q '^PositionTop=' "$INI" && grep -q '^mnuItemID=False$' "$INI" && grep -q '^TimeZone=7$' "$INI" ||
        fail "$1: the settings were not saved: $(cat "$INI")"
    if [ "$3" = yes ]; then
        grep -q '^IDAlarm=default.wav$' "$INI" || fail "$1: the close sequence did not save the alarm files: $(cat "$INI")"
    fi
}

run SIGTERM sigterm yes
run "a thousand SIGTERMs" storm yes
run "the close box" close_box yes
run "File > Exit (F8)" exit_key no
echo "PASS"
