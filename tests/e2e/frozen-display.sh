#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A frozen X server (stopped with SIGSTOP) must not keep SIGTERM from ending
# the program: the window is moved, the server stopped, and SIGTERM given;
# the program ends within a bounded time with status 0, and the settings file
# holds the new position. The server goes on afterwards.
. "$(dirname "$0")/lib.sh"
BIN=$1
[ -n "$WITH_X11_SERVER_PID" ] || fail "run under scripts/with-x11"
new_config
trap 'kill -CONT "$WITH_X11_SERVER_PID" 2>/dev/null; cleanup' EXIT
printf '[Options]\nTimeZone=13\nmnuItemID=False\nPositionTop=1500\nPositionLeft=3000\n' >"$INI"
start_app "$BIN"
poll 10 frame_at "$WID" 200 100 || fail "the frame is at $(frame_pos "$WID"), not 200 100"
# The program puts its window back at its stored place while the window
# manager answers its first show (for about a second): a move that is put
# back is made again, as a user would drag again.
moved() { [ "$(frame_pos "$WID")" != "200 100" ]; }
back() { ! moved; }
n=0
while :; do
    [ $n -lt 5 ] || fail "the window did not move, or did not stay moved"
    xdotool windowmove "$WID" 400 300
    poll 20 moved && observe_for 2 back && break
    n=$((n + 1))
done
# The program has seen the move before the server stops: a key sent after it
# is handled after it.
start_reminder_by_key
set -- $(frame_pos "$WID")
left=$(($1 * 15)) top=$(($2 * 15))
kill -STOP "$WITH_X11_SERVER_PID"
kill -TERM "$APP_PID"
poll 30 app_ended
ended=$?
kill -CONT "$WITH_X11_SERVER_PID"
[ "$ended" -eq 0 ] || fail "SIGTERM did not end the program while the X server was stopped"
wait "$APP_PID" 2>/dev/null
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$E2E_TMP/app.log")"
grep -q "^PositionLeft=$left\$" "$INI" && grep -q "^PositionTop=$top\$" "$INI" ||
    fail "the new position ($left, $top) was not saved: $(grep Position "$INI" | tr '\n' ' ')"
xdpyinfo >/dev/null 2>&1 || fail "the X server does not answer after SIGCONT"
echo "PASS"
