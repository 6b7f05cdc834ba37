#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A real WSJT-X (2.6.1, headless on the test's display, its UDP server set
# to the program's port) keys the reminder with Tune, then is killed in the
# middle of the over, so that its Close is never sent: a minute later the
# program says that it went silent without closing, and the reminder goes on
# well past the idle time.
. "$(dirname "$0")/lib.sh"
BIN=$1
command -v wsjtx >/dev/null || { echo "SKIPPED: wsjtx is not installed"; exit 0; }
new_config
PORT=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
NAME="WSJT-X/JTDX on UDP 127.0.0.1:$PORT"
# A rig name of its own: WSJT-X's settings file, its shared memory with its
# decoder and its id ("WSJT-X - NAME") are then this run's alone.
# Short enough that the status, with the group and port before it, is not cut.
RIG=e2e$(($$ % 10000))
ID="WSJT-X - $RIG"
WSJTX_HOME=$E2E_TMP/wsjtx
mkdir -p "$WSJTX_HOME/config" "$WSJTX_HOME/data" "$WSJTX_HOME/tmp"
printf '[Configuration]\nUDPServer=127.0.0.1\nUDPServerPort=%s\n' "$PORT" >"$WSJTX_HOME/config/$ID.ini"

stop_wsjtx() {
    [ -n "$WSJTX_PID" ] || return 0
    # Its decoder, and the shared memory it leaves when killed.
    for pid in $(pgrep -P "$WSJTX_PID" 2>/dev/null); do kill "$pid" 2>/dev/null; done
    kill -9 "$WSJTX_PID" 2>/dev/null
    for id in $(ipcs -m -p 2>/dev/null | awk -v p="$WSJTX_PID" '$3 == p { print $1 }'); do ipcrm -m "$id" 2>/dev/null; done
    WSJTX_PID=
}
trap 'stop_wsjtx; cleanup' EXIT

printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nTransmitDetect=True\nTransmitSource=wsjtx\nTransmitUdpAddress=127.0.0.1\nTransmitUdpPort=%s\nTransmitIdleSeconds=6\n' \
    "$PORT" >"$INI"
FAKE_TIME='2026-12-12 10:00:05' start_app "$BIN"
said() { echo "title [$(title "$WID")]; the program said: $(cat "$E2E_TMP/app.log")"; }
counting() { title "$WID" | grep -q "^( [0-9]* ) Lumetick - $NAME: $1\$"; }
poll 30 title_is "$WID" "Lumetick - $NAME: listening" || fail "not listening: $(said)"

HOME=$WSJTX_HOME XDG_CONFIG_HOME=$WSJTX_HOME/config XDG_DATA_HOME=$WSJTX_HOME/data TMPDIR=$WSJTX_HOME/tmp \
    wsjtx --rig-name="$RIG" >"$E2E_TMP/wsjtx.log" 2>&1 &
WSJTX_PID=$!
poll 60 title_is "$WID" "Lumetick - $NAME: hearing $ID" || fail "WSJT-X not heard: $(said) $(cat "$E2E_TMP/wsjtx.log")"
main_wsjtx() { xdotool search --onlyvisible --name "^$ID +v[0-9.]+ +by K1JT" 2>/dev/null | head -n 1; }
poll 30 main_wsjtx || fail "WSJT-X's window did not appear"
W=$(main_wsjtx)
# Its first start may show a splash screen over the window; a click closes it.
for s in $(xdotool search --onlyvisible --name '^WSJT-X$' 2>/dev/null); do
    xdotool mousemove --window "$s" 100 100 click 1
done
# Tune, by its key.
xdotool windowactivate --sync "$W" 2>/dev/null
xdotool key --window "$W" alt+t
poll 30 counting "hearing $ID" || fail "WSJT-X's Tune did not start the reminder: $(said)"

# Killed in the middle of the over: no Close.
stop_wsjtx
poll 120 counting "$ID went silent without closing" || fail "WSJT-X killed while transmitting: $(said)"
n=$(grep -c "$NAME: $ID went silent without closing\$" "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "said $n times on standard error: $(said)"
# A window in which the reminder must not stop: more than twice the idle
# time (6 s), counted from the moment WSJT-X was said to be gone.
stopped() { ! title "$WID" | grep -q '^( [0-9]* ) '; }
observe_for 15 stopped || fail "the reminder stopped while WSJT-X was gone: $(said)"
echo "PASS"
