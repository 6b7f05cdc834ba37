#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program run natively on a Wayland compositor (weston, headless), as
# -platform wayland asks: the window appears with its title; standard error
# says once what the session cannot offer; the silent alarm at hh:16:59 never
# minimizes (a Wayland client cannot bring itself back) and the clock goes on
# painting its seconds; when the compositor goes, the settings are saved
# before the program ends, and the stored position, which Wayland does not
# report, is kept as it was.
# The window's requests are read from the Wayland library's own trace of the
# protocol (WAYLAND_DEBUG).
. "$(dirname "$0")/lib.sh"
BIN=$1
[ -n "$WITH_WESTON_PID" ] || fail "run under scripts/with-weston"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "SKIPPED: Qt's Wayland platform (qt6-wayland) is not installed"; exit 0; }
new_config
unset DISPLAY
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\nPositionTop=1500\nPositionLeft=2250\n' >"$INI"
LOG="$E2E_TMP/app.log"
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || fail "libfaketime is missing (package faketime)"
# The program's clock starts at 10:16:29 when it starts: the silent alarm is
# due 30 seconds later, long after even a slow start has shown the window.
started_at=$(now_ms)
WAYLAND_DEBUG=1 LD_PRELOAD="$lib" FAKETIME="@2026-12-12 10:16:29" "$BIN" -platform wayland >"$LOG" 2>&1 &
APP_PID=$!
APP_PIDS=$APP_PID

# Requests the program sent: " -> interface@id.request(".
sent() { grep -c -- "-> $1" "$LOG"; }
titled() { grep -q -- '-> xdg_toplevel@[0-9]*\.set_title("Lumetick")' "$LOG"; }
# Shown: the compositor's configure answered and a buffer committed after.
shown() { grep -q -- '-> xdg_surface@[0-9]*\.ack_configure' "$LOG" && grep -q -- '-> wl_surface@[0-9]*\.attach' "$LOG"; }
poll 60 titled || fail "no window titled Lumetick: $(grep -v '^\[' "$LOG" | tail -n 20)"
poll 60 shown || fail "the window was never shown"
# The alarm must come while the window is there to be watched, or nothing
# below would prove anything.
[ $(($(now_ms) - started_at)) -lt 25000 ] || fail "the window was shown only near the alarm, $(($(now_ms) - started_at)) ms after the start"
poll 30 grep -q 'this Wayland session cannot offer' "$LOG" || fail "no word on what the session cannot offer"
[ "$(grep -c 'Wayland session cannot offer' "$LOG")" -eq 1 ] || fail "the word on the session was said more than once"
grep 'Wayland session cannot offer' "$LOG" | grep -q 'always on top' || fail "always on top not named"

# The flash was due at 10:16:59, thirty seconds after the start. Thirty-four
# seconds after the start the program's clock reads 10:17:03 at least (it
# runs at the real pace from the moment it started); each new second it
# paints after that comes after the alarm.
clock_past_alarm() { [ $(($(now_ms) - started_at)) -ge 34000 ]; }
poll 60 clock_past_alarm || fail "the wall clock did not move on"
commits=$(sent 'wl_surface@[0-9]*\.commit')
more_commits() { [ "$(sent 'wl_surface@[0-9]*\.commit')" -ge $((commits + $1)) ]; }
poll 60 more_commits 3 || fail "the clock stopped painting after the alarm"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(grep -v '^\[' "$LOG" | tail -n 20)"
[ "$(sent 'xdg_toplevel@[0-9]*\.set_minimized')" -eq 0 ] || fail "the window was minimized"
[ "$(sent 'xdg_toplevel@[0-9]*\.set_maximized')" -eq 0 ] || fail "the window was maximized"
grep -q '^mnuItemID=' "$INI" && fail "settings written before the end: $(cat "$INI")"

# The compositor goes.
kill "$WITH_WESTON_PID"
poll 30 app_ended || fail "the program did not end when the compositor went"
wait "$APP_PID"
status=$?
APP_PID=
[ $status -eq 1 ] || fail "the program ended with status $status: $(grep -v '^\[' "$LOG" | tail -n 5)"
grep -q '^mnuItemID=True$' "$INI" && grep -q '^IDAlarm=default.wav$' "$INI" ||
    fail "the settings were not saved: $(cat "$INI") $(grep -v "^\[" "$LOG" | tail -n 5)"
grep -q '^PositionTop=1500$' "$INI" && grep -q '^PositionLeft=2250$' "$INI" ||
    fail "the stored position was not kept: $(grep Position "$INI" | tr '\n' ' ')"
echo "PASS"
