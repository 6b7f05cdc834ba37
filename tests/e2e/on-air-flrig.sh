#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Transmit detection through a real flrig that has no radio online (its
# first start, with no transceiver chosen): Hamlib's open fails with a
# protocol error then, and the program says what flrig itself says, that it
# has no radio, once however often it tries again; never "connected" nor
# "answer not understood".
. "$(dirname "$0")/lib.sh"
BIN=$1
command -v flrig >/dev/null || { echo "SKIPPED: flrig is not installed"; exit 0; }
# flrig's XML-RPC port is its own choice.
PORT=12345
port_open() { python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$PORT"; }
port_open 2>/dev/null && { echo "SKIPPED: port $PORT is taken by another program"; exit 0; }
new_config
FLRIG_DIR=$E2E_TMP/flrig
mkdir -p "$FLRIG_DIR"
flrig --config-dir "$FLRIG_DIR" >"$E2E_TMP/flrig.log" 2>&1 &
FLRIG_PID=$!
trap 'kill $FLRIG_PID 2>/dev/null; cleanup' EXIT
# At its first start flrig shows alerts (no serial port, no transceiver),
# and opens its port once they are closed.
close_alerts() {
    for w in $(xdotool search --onlyvisible --pid "$FLRIG_PID" 2>/dev/null; xdotool search --onlyvisible --class flrig 2>/dev/null); do
        case $(xdotool getwindowname "$w" 2>/dev/null) in
            flrig*) ;;
            *) xdotool key --window "$w" Return 2>/dev/null ;;
        esac
    done
    port_open
}
poll 60 close_alerts || fail "flrig did not open its port $PORT: $(cat "$E2E_TMP/flrig.log")"

printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nTransmitDetect=True\nTransmitSource=flrig\nTransmitRigHost=localhost\nTransmitRigPort=%s\nTransmitIdleSeconds=8\n' \
    "$PORT" >"$INI"
start_app "$BIN"
NAME="flrig at localhost:$PORT"
said() { echo "title [$(title "$WID")]; the program said: $(cat "$E2E_TMP/app.log")"; }
poll 30 title_is "$WID" "Lumetick - $NAME: flrig has no radio" || fail "flrig without a radio: $(said)"
# A window in which nothing else may be said: the program tries again at
# least three times in it.
said_other() { grep -v "$NAME: flrig has no radio" "$E2E_TMP/app.log" | grep -q "$NAME"; }
observe_for 12 said_other || fail "said more than that flrig has no radio: $(said)"
n=$(grep -c "$NAME: " "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "$n lines about flrig (1 expected): $(said)"
echo "PASS"
