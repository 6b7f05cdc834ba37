#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One program per user: a second start brings the running program's window
# forward (out of the task bar, active) and ends with status 0 without a
# window of its own. A program killed outright leaves its socket behind;
# the next start runs all the same. A user with another runtime folder (here
# another private session) runs a program of its own. The socket is the
# user's alone; a start that connects and says nothing holds nobody up and
# is let go after a few seconds. The program maps no Qt Network library.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=7\n' >"$INI"
poll 20 wm_ready || fail "the window manager did not start"

window_count() { xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null | while read -r w; do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q NORMAL && echo "$w"; done | wc -l; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
not_minimized() { ! is_minimized "$1"; }

start_app "$BIN"
SOCKET="$XDG_RUNTIME_DIR/lumetick-$(id -u)"
# Qt Network and what it would bring in (libproxy, Kerberos) stay unmapped.
grep -E 'libQt6Network|libproxy|libgssapi_krb5' "/proc/$APP_PID/maps" >"$E2E_TMP/network-maps" &&
    fail "the program maps a network library: $(cat "$E2E_TMP/network-maps")"
[ -S "$SOCKET" ] || fail "the program made no socket at $SOCKET"
case $(stat -c %a "$SOCKET") in
    ?00) ;;
    *) fail "the socket has mode $(stat -c %a "$SOCKET"): others than the user can reach it" ;;
esac
minimize "$WID" || fail "the window could not be minimized"
timeout 20 "$BIN" >"$E2E_TMP/second.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "the second start ended with status $status: $(cat "$E2E_TMP/second.log")"
poll 5 not_minimized "$WID" || fail "the running window was not brought out of the task bar"
poll 5 active_is "$WID" || fail "the running window is not the active one: $(xdotool getactivewindow)"
[ "$(window_count)" -eq 1 ] || fail "$(window_count) main windows are open"
kill -0 "$APP_PID" || fail "the running program ended"

# A peer that connects and sends nothing: the next start is answered all the
# same, and the program lets go of the silent peer on its own.
python3 - "$SOCKET" >"$E2E_TMP/silent.log" 2>&1 <<'EOF' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
print("connected", flush=True)
s.settimeout(20)
try:
    data = s.recv(16)
    print("let go" if not data else "answered %r" % data, flush=True)
except ConnectionResetError:
    print("let go", flush=True)
except socket.timeout:
    print("kept", flush=True)
EOF
SILENT_PID=$!
poll 10 grep -q connected "$E2E_TMP/silent.log" || fail "the silent peer did not connect: $(cat "$E2E_TMP/silent.log")"
minimize "$WID" || fail "the window could not be minimized again"
timeout 20 "$BIN" >"$E2E_TMP/second.log" 2>&1 || fail "a start beside a silent peer failed: $(cat "$E2E_TMP/second.log")"
poll 5 not_minimized "$WID" || fail "a start beside a silent peer did not bring the window forward"
wait "$SILENT_PID"
grep -qx "let go" "$E2E_TMP/silent.log" || fail "the silent peer was not let go: $(cat "$E2E_TMP/silent.log")"
kill -0 "$APP_PID" || fail "the running program ended"

# Killed outright: the socket stays; the next start is the running program.
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=
[ -S "$XDG_RUNTIME_DIR/lumetick-$(id -u)" ] || fail "no socket was left behind to test with"
start_app "$BIN"
timeout 20 "$BIN" >"$E2E_TMP/second.log" 2>&1 || fail "a second start after the restart failed: $(cat "$E2E_TMP/second.log")"
[ "$(window_count)" -eq 1 ] || fail "$(window_count) main windows are open after the restart"

# Another runtime folder: no handing over.
OTHER=$(mktemp -d)
mkdir -p "$OTHER/config/Lumetick" "$OTHER/run"
chmod 700 "$OTHER/run"
printf '[Options]\nTimeZone=7\n' >"$OTHER/config/Lumetick/Lumetick.ini"
XDG_CONFIG_HOME="$OTHER/config" XDG_RUNTIME_DIR="$OTHER/run" "$BIN" >"$E2E_TMP/other.log" 2>&1 &
OTHER_PID=$!
two_windows() { [ "$(window_count)" -eq 2 ]; }
poll 20 two_windows || { kill "$OTHER_PID"; rm -rf "$OTHER"; fail "a program with its own runtime folder did not start its own window: $(cat "$E2E_TMP/other.log")"; }
kill "$OTHER_PID"
wait "$OTHER_PID" 2>/dev/null
rm -rf "$OTHER"
echo "PASS"
