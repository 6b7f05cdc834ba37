#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A WSJT-X that goes away in the middle of an over without its Close
# message (it crashed, or its computer left the network): a minute after its
# last datagram the source is said not to answer, and the reminder it
# started is not stopped for want of transmissions, as with a rig daemon
# that has gone away; heard again, it answers, and the idle time counts
# from then. The datagrams are written from the documented format.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
PORT=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
NAME="WSJT-X/JTDX on UDP 127.0.0.1:$PORT"

printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nTransmitDetect=True\nTransmitSource=wsjtx\nTransmitUdpAddress=127.0.0.1\nTransmitUdpPort=%s\nTransmitIdleSeconds=6\n' \
    "$PORT" >"$INI"
FAKE_TIME='2026-12-12 10:00:05' start_app "$BIN"
said() { echo "title [$(title "$WID")]; the program said: $(cat "$E2E_TMP/app.log")"; }
counting() { title "$WID" | grep -q "^( [0-9]* ) Lumetick - $NAME: $1\$"; }
poll 30 title_is "$WID" "Lumetick - $NAME: listening" || fail "not listening: $(said)"

send status 3 WSJT-X 1
poll 30 counting "hearing WSJT-X" || fail "transmitting: the reminder did not start: $(said)"
# Then nothing more from it: a minute later it is said to have gone.
poll 120 counting "WSJT-X went silent without closing" || fail "silent for a minute: $(said)"
n=$(grep -c "$NAME: WSJT-X went silent without closing\$" "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "said $n times on standard error: $(said)"
# A window in which the reminder must not stop: more than twice the idle
# time (6 s), counted from the moment the source was said to be gone.
stopped() { ! title "$WID" | grep -q '^( [0-9]* ) '; }
observe_for 15 stopped || fail "the reminder stopped while WSJT-X was gone: $(said)"

# Heard again: it answers, and six quiet seconds from then stop the reminder.
send heartbeat 3 WSJT-X
send status 3 WSJT-X 0
poll 30 counting "hearing WSJT-X" || fail "heard again: $(said)"
poll 60 title_is "$WID" "Lumetick - $NAME: hearing WSJT-X" || fail "heard again, receiving: the reminder did not stop: $(said)"
echo "PASS"
