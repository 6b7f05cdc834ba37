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

# send KIND [ARGS]: one datagram to the program, at DEST (127.0.0.1 unless
# set) and PORT; to a multicast group out of the interface whose address is
# IFACE, where set, as WSJT-X sends it out of the interfaces it is told.
send() {
    python3 - "${DEST:-127.0.0.1}" "$PORT" "${IFACE:-}" "$@" <<'PY'
import socket, struct, sys
dest, port, iface, kind, args = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]

def utf8(s):
    b = s.encode()
    return struct.pack(">I", len(b)) + b

def head(schema, kind, ident):
    return struct.pack(">III", 0xadbccbda, schema, kind) + utf8(ident)

def status(schema, ident, transmitting):
    return (head(schema, 1, ident) + struct.pack(">Q", 7074000) + utf8("FT8") + utf8("DL1ABC") + utf8("-10")
            + utf8("FT8") + struct.pack(">??", True, transmitting) + struct.pack(">?II", False, 1500, 1200)
            + utf8("K1XYZ") + utf8("FN42") + utf8("JO62"))

if kind == "status":
    data = status(int(args[0]), args[1], args[2] == "1")
elif kind == "heartbeat":
    data = head(int(args[0]), 0, args[1]) + struct.pack(">I", 3) + utf8("2.6.1") + utf8("")
elif kind == "close":
    data = head(int(args[0]), 6, args[1])
elif kind == "garbage":
    data = b"GET / HTTP/1.0\r\n\r\n"
elif kind == "truncated":
    data = status(2, "WSJT-X", True)[:40]
elif kind == "schema":
    data = status(9, "WSJT-X", True)
elif kind == "oversized":
    data = status(3, "WSJT-X", True) + bytes(20000)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
if iface:
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(iface))
s.sendto(data, (dest, port))
PY
}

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
