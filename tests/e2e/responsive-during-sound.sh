#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# While a long alarm sound plays, the window stays alive for the desktop: it
# answers the window manager's _NET_WM_PING, and a part of it that was
# covered and is uncovered again is painted anew. The WWV sound (six
# seconds, 48000 bytes) plays through SDL's disk driver in real time into a
# file, whose size tells how much of it has been played.
. "$(dirname "$0")/lib.sh"
BIN=$1
PROBE=$2
new_config
SOUND="$E2E_TMP/six seconds.wav"
write_wav "$SOUND" 8000 6
OUT="$E2E_TMP/device.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT"

playing() { [ -s "$OUT" ]; }
played_bytes() { wc -c <"$OUT"; }
SOUND_BYTES=48000
still_playing() { [ "$(played_bytes)" -lt $SOUND_BYTES ]; }
all_played() { [ "$(played_bytes)" -ge $SOUND_BYTES ]; }

printf '[Options]\nTimeZone=7\nmnuItemID=False\nWWVAlarm=%s\n' "$SOUND" >"$INI"
# Twelve seconds before the sound for the start, also on a busy machine.
FAKE_TIME='2026-12-12 10:16:47' start_app "$BIN"
poll 60 playing || fail "the WWV sound did not start: $(cat "$E2E_TMP/app.log")"
"$PROBE" ping "$WID" 2000 || fail "the window did not answer _NET_WM_PING during the sound"
"$PROBE" expose "$WID" 2000 || fail "the window was not repainted after an expose during the sound"
still_playing || fail "the sound had ended before the checks were done; they prove nothing"
# And after the sound, as before it.
poll 30 all_played || fail "the sound did not play to its end: $(played_bytes) bytes"
# The program has seen the sound's end once its sound helper is gone.
no_child() { ! ps -o pid= --ppid "$APP_PID" | grep -q .; }
poll 30 no_child || fail "the sound helper was still running after the sound: $(ps -f --ppid "$APP_PID")"
"$PROBE" ping "$WID" 2000 || fail "the window did not answer _NET_WM_PING after the sound"
echo "PASS"
