#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# While a long announcement sound plays, the clocks go on: the window's
# pixels change again and again (the local clock shows each new second),
# and the caption "WWV Announcement" stays the title when the window is
# minimized and brought back meanwhile. The sound (30 s of silence) plays
# through SDL's disk driver in real time into a file, whose size tells that
# it is still playing.
. "$(dirname "$0")/lib.sh"
BIN=$1
PROBE=$2
new_config
SOUND="$E2E_TMP/thirty seconds.wav"
write_wav "$SOUND" 8000 30
OUT="$E2E_TMP/device.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$OUT"
SOUND_BYTES=240000

playing() { [ -s "$OUT" ]; }
still_playing() { [ "$(wc -c <"$OUT")" -lt $SOUND_BYTES ]; }
pixels() { "$PROBE" pixels "$WID" 0; }
# pixels_change_from HASH: the window shows something else than HASH.
pixels_change_from() { now=$(pixels) && [ "$now" != "$1" ]; }
caption() { title_is "$WID" "WWV Announcement"; }

printf '[Options]\nTimeZone=7\nmnuItemID=False\nmnuItemSilent=False\nWWVAlarm=%s\n' "$SOUND" >"$INI"
FAKE_TIME='2026-12-12 10:16:54' start_app "$BIN"
poll 30 playing || fail "the WWV sound did not start: $(cat "$E2E_TMP/app.log")"
poll 20 caption || fail "the caption was not shown: [$(title "$WID")]"

# Three changes of what the window shows, each a new second on the clock:
# a window whose clocks stood still while the sound played would show the
# same pixels throughout.
shown=$(pixels) || fail "the window's pixels cannot be read"
for change in 1 2 3; do
    poll 20 pixels_change_from "$shown" || fail "the window showed the same for 20 s during the sound (change $change)"
    shown=$(pixels)
done
still_playing || fail "the sound had ended before the clock was seen to go on; that proves nothing"

# The window manager minimizes the window and brings it back.
minimize "$WID" || fail "the window was not minimized"
caption || fail "minimized during the sound, the title became [$(title "$WID")]"
xdotool windowactivate "$WID"
poll 20 sh -c "! xprop -id $WID _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN" || fail "the window did not come back"
# The window has seen its new state once it has painted over a cover put
# on it afterwards (the X server's events reach it in order); the title
# rule runs at each change of state.
"$PROBE" expose "$WID" 20000 || fail "the window was not repainted after it came back"
still_playing || fail "the sound had ended before the window came back; that proves nothing"
caption || fail "brought back during the sound, the title became [$(title "$WID")]"

# Exit is never held by the sound.
xdotool key --window "$WID" F8
poll 20 app_ended || fail "F8 during the sound did not end the program"
echo "PASS"
