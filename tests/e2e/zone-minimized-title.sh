#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program started with a stored zone at a known wall-clock time:
# the minimized title shows that zone's UTC time, and closing the minimized
# window through the window manager (as a task bar does) saves the settings,
# with the position the window had before it was minimized.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
# Zone 23, 9.5 hours ahead of UTC: local 10:15 is 0:45 UTC. The WWV sound is
# off, so the hh:16:59 announcement plays nothing.
cat >"$INI" <<'INI'
[Options]
TimeZone=23
PositionTop=1500
PositionLeft=3000
mnuItemSilent=True
mnuItemID=True
mnuItemWWV=False
INI

ini_value() { sed -n "s/^$1=//p" "$INI"; }

# The window's outer (frame) position in pixels, "x y", once the window
# manager has framed it: the client's place on the screen less its place in
# the frame.
frame_position() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ {ax = $NF} /Absolute upper-left Y/ {ay = $NF}
        /Relative upper-left X/ {rx = $NF} /Relative upper-left Y/ {ry = $NF}
        END { if (ry > 0) print ax - rx, ay - ry; else exit 1 }'
}

# Local time is UTC for the program, and the wall clock starts at 10:15:00.
# The monotonic clock stays real, so the program's timers run at normal pace.
export TZ=UTC DONT_FAKE_MONOTONIC=1
FAKE_TIME='2026-12-12 10:15:00' start_app "$BIN"

poll 30 title_is "$WID" "Lumetick" || fail "title is '$(title "$WID")', not Lumetick"
# Framed by the window manager, at the stored place (3000, 1500 twips, 15 to
# the pixel at 96 dpi).
at_stored_place() { [ "$(frame_position "$WID")" = "200 100" ]; }
poll 30 at_stored_place || fail "the frame is at $(frame_position "$WID"), not at the stored 200 100"
# Where the window stands before it is minimized, in twips: what closing it
# while minimized must record.
set -- $(frame_position "$WID")
left=$(($1 * 15)) top=$(($2 * 15))
minimize "$WID" || fail "the window manager did not minimize the window"
poll 30 title_is "$WID" "0:45 Zulu" || fail "minimized title is '$(title "$WID")', not '0:45 Zulu'"

net_close_window "$WID" || fail "could not ask the window manager to close the window"
poll 30 app_ended || fail "the program did not end after the window manager closed its window"
wait "$APP_PID" 2>/dev/null
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"

check() {
    [ "$(ini_value "$1")" = "$2" ] || fail "$1 is '$(ini_value "$1")', not '$2'"
}
check TimeZone 23
check PositionTop "$top"
check PositionLeft "$left"
check mnuItemWWV False
check mnuItemSilent True
check IDAlarm default.wav
check WWVAlarm default.wav
check BackColor -2147483633
check UTCLabelColor 16711680
echo "ok: minimized title '0:45 Zulu'; closed while minimized, settings saved"
