#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A leap second inserted while the station ID reminder runs, with both cores
# kept busy by other programs: the wall clock steps back from 00:00:00 to
# 23:59:59, and the alarm due at 00:00:01 still comes ("Station ID Reminder"
# in the title while its sound plays). The program's clock comes from
# libfaketime with an offset read from a file at every reading, the
# monotonic clock left real, as when the kernel steps the clock.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
export TZ=UTC
SOUND="$E2E_TMP/one second.wav"
write_wav "$SOUND" 8000 1
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/device.raw"
printf '[Options]\nTimeZone=13\nmnuItemID=True\nmnuItemWWV=False\nmnuItemSilent=False\nmnuItemNotify=False\nIDAlarm=%s\n' \
    "$SOUND" >"$INI"

lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || fail "libfaketime is missing (package faketime)"
OFFSET_FILE="$E2E_TMP/faketime"
OFFSET=0
# set_clock 'YYYY-MM-DD hh:mm:ss': the program's wall clock reads that now.
set_clock() {
    OFFSET=$(($(date -d "$1" +%s) - $(date +%s)))
    write_offset
}
write_offset() {
    if [ "$OFFSET" -ge 0 ]; then echo "+$OFFSET"; else echo "$OFFSET"; fi >"$OFFSET_FILE.new"
    mv "$OFFSET_FILE.new" "$OFFSET_FILE"
}
fake_now() { date -u -d "@$(($(date +%s) + OFFSET))" +%H:%M:%S; }

# Two programs that keep both cores busy for the whole test.
BURNERS=
for i in 1 2; do
    sh -c 'while :; do :; done' &
    BURNERS="$BURNERS $!"
done
trap 'cleanup; kill $BURNERS 2>/dev/null' EXIT

set_clock '2026-12-31 23:50:02'
FAKE_TIME=none start_app env LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$OFFSET_FILE" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 DONT_FAKE_MONOTONIC=1 "$BIN"
xdotool windowactivate --sync "$WID"
n=0
until poll 2 title_is "$WID" "( 10 ) Lumetick"; do
    n=$((n + 1))
    [ $n -lt 5 ] || fail "F5 did not start the reminder: the title is '$(title "$WID")'"
    xdotool windowactivate --sync "$WID"
    xdotool key --window "$WID" F5
done
# Nine minutes on: the countdown's last minute.
set_clock '2026-12-31 23:59:55'
poll 20 title_is "$WID" "( 1 ) Lumetick" || fail "the countdown's last minute shows '$(title "$WID")'"

xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
# At the program's 00:00:00, the clock steps back a second. The offset is whole
# seconds, so the program's seconds begin with the real ones.
poll 20 sh -c "[ \"\$(date -u -d @\$((\$(date +%s) + $OFFSET)) +%H:%M:%S)\" = 00:00:00 ]" ||
    { kill $spy; fail "the program's clock never read 00:00:00"; }
OFFSET=$((OFFSET - 1))
write_offset
stepped=$(fake_now)
alarmed() { grep -q '"Station ID Reminder"' "$E2E_TMP/titles"; }
poll 20 alarmed || { kill $spy; fail "no alarm at 00:00:01 after the leap second (stepped back to $stepped): $(cat "$E2E_TMP/titles") $(cat "$E2E_TMP/app.log")"; }
kill $spy
echo "stepped back at $stepped"
echo "PASS"
