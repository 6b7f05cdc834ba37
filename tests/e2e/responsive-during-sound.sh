#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# While a long alarm sound plays, the window stays alive for the desktop: it
# answers the window manager's _NET_WM_PING, and a part of it that was
# covered and is uncovered again is painted anew. The WWV sound (six
# seconds) plays through SDL's disk driver in real time into a file, which
# grows as long as the sound plays.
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
still_playing() {
    before=$(played_bytes)
    sleep 0.2
    [ "$(played_bytes)" -gt "$before" ]
}

printf '[Options]\nTimeZone=7\nmnuItemID=False\nWWVAlarm=%s\n' "$SOUND" >"$INI"
FAKE_TIME='2026-12-12 10:16:54' start_app "$BIN"
poll 20 playing || fail "the WWV sound did not start: $(cat "$E2E_TMP/app.log")"
sleep 0.5
"$PROBE" ping "$WID" 2000 || fail "the window did not answer _NET_WM_PING during the sound"
"$PROBE" expose "$WID" 2000 || fail "the window was not repainted after an expose during the sound"
still_playing || fail "the sound had ended before the checks were done; they prove nothing"
# And after the sound, as before it.
poll 20 sh -c '! { [ -s "$1" ] && before=$(wc -c <"$1") && sleep 0.3 && [ "$(wc -c <"$1")" -gt "$before" ]; }' _ "$OUT" ||
    fail "the sound did not end"
"$PROBE" ping "$WID" 2000 || fail "the window did not answer _NET_WM_PING after the sound"
echo "PASS"
