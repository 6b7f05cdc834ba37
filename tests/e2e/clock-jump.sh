#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The wall clock set forward while tmrWWV sleeps towards the next hh:16:59:
# the announcement still comes in its second. The program's clock comes from
# libfaketime with an offset read from a file at every reading, the monotonic
# clock left real, as when the system clock is set: the program announces at
# 10:16:59, tmrWWV then sleeps towards 11:16:59, and the clock is set to
# 11:16:56. Also prints how often the program woke in a few seconds with
# tmrWWV armed (a figure, not a test).
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
export TZ=UTC
SOUND="$E2E_TMP/one second.wav"
write_wav "$SOUND" 8000 1
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/device.raw"
printf '[Options]\nTimeZone=13\nmnuItemID=False\nmnuItemWWV=True\nmnuItemSilent=False\nWWVAlarm=%s\n' "$SOUND" >"$INI"

lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || fail "libfaketime is missing (package faketime)"
OFFSET_FILE="$E2E_TMP/faketime"
# set_clock 'YYYY-MM-DD hh:mm:ss': the program's wall clock reads that now.
set_clock() {
    d=$(($(date -d "$1" +%s) - $(date +%s)))
    if [ "$d" -ge 0 ]; then echo "+$d"; else echo "$d"; fi >"$OFFSET_FILE"
}
# Twelve seconds before the announcement for the start and the watch on the
# titles, also on a busy machine.
set_clock '2026-12-12 10:16:47'
clock_set=$(now_ms)
FAKE_TIME=none start_app env LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$OFFSET_FILE" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 DONT_FAKE_MONOTONIC=1 "$BIN"

spy_titles
in_time "$clock_set" 12000 10:16:59
announced() { grep -q '"WWV Announcement"' "$E2E_TMP/titles"; }
poll 60 announced || fail "no announcement at 10:16:59: $(cat "$E2E_TMP/titles")"
poll 30 title_is "$WID" "Lumetick" || fail "the announcement did not end: $(title "$WID")"
stop_spy

# The program's wake-ups over three seconds outside hh:16:59, tmrWWV armed.
switches() { cat /proc/"$APP_PID"/task/*/status 2>/dev/null | awk '/voluntary_ctxt_switches/ {n += $2} END {print n}'; }
# A count over a span of time: the window is the measure itself, and it
# starts once the announcement has ended. The program must live through it.
before=$(switches)
observe_for 3 app_ended || fail "the program ended: $(cat "$E2E_TMP/app.log")"
after=$(switches)
echo "context switches of the program in 3 s with tmrWWV armed: $((after - before))"

: >"$E2E_TMP/titles"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
TITLE_SPY=$!
set_clock '2026-12-12 11:16:56'
poll 30 announced || fail "no announcement at 11:16:59 after the clock was set: $(cat "$E2E_TMP/titles")"
stop_spy
echo "PASS"
