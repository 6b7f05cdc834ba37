#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Transmit detection from the UDP status of WSJT-X and JTDX: datagrams
# written here from the documented format (QDataStream, big-endian: magic
# 0xadbccbda, schema, type, id, then the Status fields up to "transmitting")
# in schemas 2 and 3. The reminder follows "transmitting" of either
# instance; garbage, a message cut short, one of an unknown schema and one
# too long are ignored, each kind said once on standard error however often
# it comes.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
PORT=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
NAME="WSJT-X/JTDX on UDP 127.0.0.1:$PORT"

printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nTransmitDetect=True\nTransmitSource=wsjtx\nTransmitUdpAddress=127.0.0.1\nTransmitUdpPort=%s\nTransmitIdleSeconds=6\n' \
    "$PORT" >"$INI"
FAKE_TIME='2026-12-12 10:00:05' start_app "$BIN"
said() { echo "title [$(title "$WID")]; the program said: $(cat "$E2E_TMP/app.log")"; }
counting() { title "$WID" | grep -q "^( [0-9]* ) Lumetick - $NAME: hearing $1\$"; }
stopped() { title_is "$WID" "Lumetick - $NAME: hearing $1"; }

poll 30 title_is "$WID" "Lumetick - $NAME: listening" || fail "not listening: $(said)"

# What is not a status of theirs changes nothing, and each kind of fault is
# said once.
for round in 1 2 3; do
    for kind in garbage truncated schema oversized; do send $kind; done
done
send heartbeat 3 WSJT-X
poll 30 stopped WSJT-X || fail "the heartbeat was not heard: $(said)"
for what in "no 0xadbccbda magic" "cut short" "schema other than 2 or 3" "longer than 16384 bytes"; do
    n=$(grep -c "$what" "$E2E_TMP/app.log")
    [ "$n" -eq 1 ] || fail "\"$what\" said $n times: $(cat "$E2E_TMP/app.log")"
done

send status 2 WSJT-X 1
poll 30 counting WSJT-X || fail "schema 2, transmitting: the reminder did not start: $(said)"
send status 2 WSJT-X 0
poll 60 stopped WSJT-X || fail "schema 2, receiving for the idle time: the reminder did not stop: $(said)"

# A second instance, schema 3: either one transmitting keeps the contact.
send status 3 "JTDX - IC-7300" 1
poll 30 counting "JTDX - IC-7300, WSJT-X" || fail "schema 3, transmitting: the reminder did not start: $(said)"
send status 3 WSJT-X 0
send close 3 "JTDX - IC-7300"
poll 30 stopped WSJT-X || fail "JTDX closed, WSJT-X receiving: the reminder did not stop: $(said)"
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end"

# A multicast group. Heard from the loopback interface, out of which WSJT-X
# sends it unless told otherwise (to share its datagrams with a logger on
# the same computer), and which every machine has.
GROUP=239.255.77.1
NAME="WSJT-X/JTDX on UDP $GROUP:$PORT"
printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nTransmitDetect=True\nTransmitSource=wsjtx\nTransmitUdpAddress=%s\nTransmitUdpPort=%s\nTransmitIdleSeconds=6\n' \
    "$GROUP" "$PORT" >"$INI"
FAKE_TIME='2026-12-12 10:00:05' start_app "$BIN"
poll 30 title_is "$WID" "Lumetick - $NAME: listening" || fail "multicast: not listening: $(said)"
DEST=$GROUP IFACE=127.0.0.1 send status 3 WSJT-X 1
poll 30 counting WSJT-X || fail "multicast from the loopback interface, transmitting: the reminder did not start: $(said)"
DEST=$GROUP IFACE=127.0.0.1 send status 3 WSJT-X 0
poll 60 stopped WSJT-X || fail "multicast from the loopback interface, receiving: the reminder did not stop: $(said)"

# And from the interface of the route for the group, where this machine has
# one.
can_join() {
    python3 -c 'import socket, sys; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind((sys.argv[1], 0))
s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton(sys.argv[1]) + socket.inet_aton("0.0.0.0"))' "$GROUP"
}
if ! can_join 2>/dev/null; then
    echo "PASS (the route's interface skipped: this machine has no route for a multicast group)"
    exit 0
fi
DEST=$GROUP send status 3 WSJT-X 1
poll 30 counting WSJT-X || fail "multicast, transmitting: the reminder did not start: $(said)"
echo "PASS"
