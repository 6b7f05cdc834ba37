#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The session bus is optional, the clock is not.
# - A bus that takes connections and never says a word (DBUS_SESSION_BUS_ADDRESS
#   names it): the window appears, the clock runs, an alarm with desktop
#   notifications on comes and goes, standard error says once that the bus did
#   not answer, and SIGTERM ends the program with status 0.
# - No bus at all (none named, no socket in the runtime folder): the program,
#   an alarm with notifications on and its close launch no bus of their own;
#   no dbus-daemon or dbus-launch of this display is left afterwards.
. "$(dirname "$0")/lib.sh"
BIN=$1
export TZ=UTC

# Processes whose environment names this test's display and whose program is
# the D-Bus daemon or its launcher.
bus_processes_of_display() {
    for p in $(pgrep -x 'dbus-daemon|dbus-launch'); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$p"
    done
}
no_bus_of_display() { [ -z "$(bus_processes_of_display)" ]; }

# An alarm at 10:16:59: the announcement, shown by the silent flash (a title of
# "10:16 Zulu" while maximized), with notifications on.
alarm_settings() {
    printf '[Options]\nTimeZone=13\nmnuItemID=False\nmnuItemWWV=False\nmnuItemSilent=True\nmnuItemNotify=True\n' >"$INI"
}
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }

# --- A bus that never answers.
new_config
BUS="$E2E_TMP/silent-bus"
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
' "$BUS" &
BUS_PID=$!
trap 'cleanup; kill $BUS_PID 2>/dev/null' EXIT
poll 10 test -S "$BUS" || fail "the silent bus did not start"
alarm_settings
export DBUS_SESSION_BUS_ADDRESS="unix:path=$BUS"
FAKE_TIME='2026-12-12 10:16:40' start_app "$BIN"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
poll 40 flashed || { kill $spy; fail "no alarm with a silent session bus: $(cat "$E2E_TMP/titles") $(cat "$E2E_TMP/app.log")"; }
kill $spy
told=$(grep -c "^lumetick: the session bus at unix:path=$BUS did not answer" "$E2E_TMP/app.log")
[ "$told" -eq 1 ] || fail "expected one line about the silent bus, found $told: $(cat "$E2E_TMP/app.log")"
kill "$APP_PID"
poll 20 app_ended || fail "SIGTERM did not end the program with a silent session bus"
wait "$APP_PID" 2>/dev/null
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status with a silent session bus: $(cat "$E2E_TMP/app.log")"
APP_PID=
kill $BUS_PID 2>/dev/null
cleanup
unset DBUS_SESSION_BUS_ADDRESS

# --- No bus at all.
command -v dbus-launch >/dev/null || { echo "SKIPPED: dbus-launch (dbus-x11) is not installed"; exit 0; }
no_bus_of_display || fail "a session bus of this display runs before the program: $(bus_processes_of_display)"
new_config
alarm_settings
FAKE_TIME='2026-12-12 10:16:40' start_app env -u DBUS_SESSION_BUS_ADDRESS "$BIN"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
poll 40 flashed || { kill $spy; fail "no alarm without a session bus: $(cat "$E2E_TMP/titles") $(cat "$E2E_TMP/app.log")"; }
kill $spy
# The notification would have left once the alarm's handler returned.
poll 20 title_is "$WID" "Lumetick" || fail "the flash did not end: $(title "$WID")"
kill "$APP_PID"
poll 20 app_ended || fail "SIGTERM did not end the program without a session bus"
wait "$APP_PID" 2>/dev/null
APP_PID=
# A launched bus would be up by now: its launcher ran while the program did.
no_bus_of_display || fail "the program left a session bus behind: $(for p in $(bus_processes_of_display); do ps -o pid=,args= -p "$p"; done)"
echo "PASS"
