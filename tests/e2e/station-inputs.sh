#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# What a peer or a hand-edited file can make the program hold, show and say
# is bounded. A flood of WSJT-X heartbeats, each with an id of its own (as
# anyone on the network can send to a multicast group), leaves a short title,
# a few lines on standard error and the memory where it was. Settings the
# program cannot use are said once each, escaped, and stay in the file as
# the user wrote them, bytes that are not UTF-8 and a host cut by ';'
# included; the title never carries a control character.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
PORT=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
said() { echo "title [$(title "$WID")]; the program said: $(cat "$E2E_TMP/app.log")"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' /proc/"$APP_PID"/status; }

# heartbeats COUNT LENGTH [ID]: COUNT heartbeats, each from an id of its own
# of LENGTH bytes (or one from ID), paced a little so that the socket's
# queue keeps most of them.
heartbeats() {
    python3 - "$PORT" "$1" "$2" "${3:-}" <<'PY'
import socket, struct, sys, time
port, count, length, fixed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode()
def utf8(b):
    return struct.pack(">I", len(b)) + b
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(count):
    ident = fixed or (b"%d-" % i).ljust(length, b"x")
    data = struct.pack(">III", 0xadbccbda, 3, 0) + utf8(ident) + struct.pack(">I", 3) + utf8(b"2.6.1") + utf8(b"")
    s.sendto(data, ("127.0.0.1", port))
    if i % (200 * 16 // max(16, length // 1000 * 16)) == 0:
        time.sleep(0.002)
PY
}

printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nTransmitDetect=True\nTransmitSource=wsjtx\nTransmitUdpAddress=127.0.0.1\nTransmitUdpPort=%s\n' \
    "$PORT" >"$INI"
start_app "$BIN"
poll 30 title_is "$WID" "Lumetick - WSJT-X/JTDX on UDP 127.0.0.1:$PORT: listening" || fail "not listening: $(said)"
heartbeats 50 12
short_hearing() { title "$WID" | grep -q ": hearing 16 instances: "; }
poll 30 short_hearing || fail "fifty instances are not counted in the title: $(said)"
BEFORE=$(rss_kb)
heartbeats 100000 12
heartbeats 300 16000
# The flood has been read once the program names the one sent after it
# (its id sorts first).
heartbeats 1 0 '!last'
last_heard() { title "$WID" | grep -q "hearing 16 instances: !last, "; }
poll 60 last_heard || fail "the last heartbeats were not heard: $(said)"
AFTER=$(rss_kb)
T=$(title "$WID")
[ "$(printf '%s' "$T" | wc -m)" -le 100 ] || fail "the title has $(printf '%s' "$T" | wc -m) characters: $T"
LINES=$(wc -l <"$E2E_TMP/app.log")
[ "$LINES" -le 10 ] || fail "$LINES lines on standard error: $(head -c 2000 "$E2E_TMP/app.log")"
[ $((AFTER - BEFORE)) -le 5120 ] || fail "memory grew from $BEFORE kB to $AFTER kB"
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end: $(said)"

# Settings it cannot use: a volume, a port, an idle time, a device name that
# is not UTF-8, and a host with a terminal's escape sequence in it, which
# the INI reader cuts at its ';'.
ESC=$(printf '\033')
BEL=$(printf '\007')
{
    printf '[Options]\nTimeZone=13\nmnuItemNotify=False\nmnuItemTray=maybe\n'
    printf 'IDAlarmVolume=abc\nWWVAlarmVolume=1e9\n'
    printf 'AlarmDevice=alsa_output.\377\376card\n'
    printf 'TransmitDetect=True\nTransmitSource=rigctld\n'
    printf 'TransmitRigHost=%s]2;owned%s\n' "$ESC" "$BEL"
    printf 'TransmitRigPort=70000\nTransmitIdleSeconds=-5\n'
    printf '\n[Logger]\nCall=DL1ABC\n'
} >"$INI"
cp "$INI" "$E2E_TMP/stored.ini"
start_app "$BIN"
connecting() { title "$WID" | grep -q '^Lumetick - rigctld at localhost:4532: '; }
poll 30 connecting || fail "the defaults were not used for the host and port: $(said)"
if title "$WID" | grep -q "$ESC"; then fail "an escape character reached the title"; fi
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end: $(said)"
if grep -q "$ESC" "$E2E_TMP/app.log"; then fail "an escape character reached standard error: $(cat -v "$E2E_TMP/app.log")"; fi
for key in mnuItemTray IDAlarmVolume WWVAlarmVolume AlarmDevice TransmitRigHost TransmitRigPort TransmitIdleSeconds; do
    n=$(grep -c "the setting $key holds" "$E2E_TMP/app.log")
    [ "$n" -eq 1 ] || fail "$key set aside was said $n times: $(cat -v "$E2E_TMP/app.log")"
    grep -a "^$key=" "$E2E_TMP/stored.ini" >"$E2E_TMP/want"
    grep -a "^$key=" "$INI" >"$E2E_TMP/got" || true
    cmp -s "$E2E_TMP/want" "$E2E_TMP/got" || fail "$key was saved back as $(cat -v "$E2E_TMP/got"), was $(cat -v "$E2E_TMP/want")"
done
grep -q '^Call=DL1ABC$' "$INI" || fail "another program's section was lost: $(cat -v "$INI")"
grep -q '^mnuItemID=True$' "$INI" || fail "the settings were not saved: $(cat -v "$INI")"
echo "PASS"
