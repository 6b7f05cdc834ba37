#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Transmit detection through a real rigctld (Hamlib's dummy rig, whose PTT
# answers as a radio's does with PTT type RIG): keyed with rigctl, the real
# program's reminder starts (the title counts down); unkeyed for the idle
# time (8 s, from the settings file), it stops and the notification service
# hears that the contact ended. rigctld stopped: the title says the
# connection is refused; started again: connected again. rigctld frozen with
# SIGSTOP: the window goes on answering the window manager at once, the UTC
# clock goes on to the next minute, and SIGTERM ends the program as always.
. "$(dirname "$0")/lib.sh"
BIN=$1
STANDIN=$2
PROBE=$3
for tool in rigctld rigctl dbus-daemon; do
    command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
new_config
BUSDIR=$E2E_TMP/bus
mkdir -p "$BUSDIR"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
NAME="rigctld at localhost:$PORT"

start_notification_service "$STANDIN" "$BUSDIR"

start_rigctld() {
    rigctld -m 1 -P RIG -t "$PORT" >>"$E2E_TMP/rigctld.log" 2>&1 &
    RIG_PID=$!
    poll 20 rigctl -m 2 -r "localhost:$PORT" t || fail "rigctld did not start: $(cat "$E2E_TMP/rigctld.log")"
}
ptt() { rigctl -m 2 -r "localhost:$PORT" T "$1" || fail "rigctl could not set PTT $1"; }
trap 'kill -CONT $RIG_PID 2>/dev/null; kill $RIG_PID $STANDIN_PID $BUS_PID 2>/dev/null; cleanup' EXIT
start_rigctld

printf '[Options]\nTimeZone=13\nmnuItemNotify=True\nTransmitDetect=True\nTransmitSource=rigctld\nTransmitRigHost=localhost\nTransmitRigPort=%s\nTransmitIdleSeconds=8\n' \
    "$PORT" >"$INI"
# Early in a minute, so that the minute ends while rigctld is frozen below.
FAKE_TIME='2026-12-12 10:00:05' start_app "$BIN"
said() { echo "title [$(title "$WID")]; the program said: $(cat "$E2E_TMP/app.log")"; }
counting() { title "$WID" | grep -q "^( [0-9]* ) Lumetick - $NAME: connected\$"; }

poll 30 title_is "$WID" "Lumetick - $NAME: connected" || fail "not connected: $(said)"
ptt 1
poll 30 counting || fail "keyed, the reminder did not start: $(said)"
[ ! -s "$RECORD" ] || fail "a notification before the contact ended: $(cat "$RECORD")"
ptt 0
ended() { grep -q 'Contact ended' "$RECORD"; }
poll 60 ended || fail "no notification that the contact ended: [$(cat "$RECORD")] $(said)"
poll 10 title_is "$WID" "Lumetick - $NAME: connected" || fail "the reminder did not stop: $(said)"
grep -q "station" "$RECORD" || fail "the notification does not remind of the station's ID: $(cat "$RECORD")"
grep -q "$NAME" "$RECORD" || fail "the notification does not name the source: $(cat "$RECORD")"

# rigctld gone, and back.
kill "$RIG_PID"
wait "$RIG_PID" 2>/dev/null
poll 30 title_is "$WID" "Lumetick - $NAME: connection refused" || fail "rigctld stopped: $(said)"
start_rigctld
poll 30 title_is "$WID" "Lumetick - $NAME: connected" || fail "rigctld back: $(said)"
ptt 1
poll 30 counting || fail "keyed after the reconnection, the reminder did not start: $(said)"
ptt 0

# rigctld frozen: the program's questions wait on the worker thread only.
kill -STOP "$RIG_PID"
frozen_shown() { title "$WID" | grep -q "Lumetick - $NAME: not answering\$"; }
poll 30 frozen_shown || fail "rigctld frozen: $(said)"
minimize "$WID" || fail "the window could not be minimized"
zulu() { title "$WID" | grep -q '^[0-9]*:[0-9][0-9] Zulu$'; }
poll 30 zulu || fail "minimized: $(said)"
NEXT=$(title "$WID" | python3 -c 'import sys; h, m = map(int, sys.stdin.read().split()[0].split(":")); t = (h * 60 + m + 1) % 1440; print(f"{t // 60}:{t % 60:02d} Zulu")')
# Each ping is answered within a second while the worker waits on Hamlib's
# time limit (1.5 s per question) again and again.
i=0
while [ $i -lt 15 ]; do
    "$PROBE" ping "$WID" 1000 || fail "the window did not answer _NET_WM_PING within 1 s while rigctld was frozen"
    sleep 0.2
    i=$((i + 1))
done
poll 70 title_is "$WID" "$NEXT" || fail "the UTC clock did not go on to $NEXT: $(said)"
# Tried again and again, said once.
n=$(grep -c ": not answering\$" "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "\"not answering\" said $n times on standard error: $(said)"
# Ending the program waits for no answer from the frozen daemon.
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end on SIGTERM while rigctld was frozen: $(said)"
! grep -q "not ended" "$E2E_TMP/app.log" || fail "the close watchdog had to end the program: $(said)"
grep -q "^TransmitRigPort=$PORT\$" "$INI" || fail "the settings were not saved at the end: $(cat "$INI")"
kill -CONT "$RIG_PID"

# A rigctld that cannot tell PTT (the dummy rig with no PTT type): said
# once, in words that say what to do, and never "connected"; the connection
# is kept and PTT asked on it no more often than of a rig that tells it,
# rather than the daemon opened anew again and again.
PORT2=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rigctld -m 1 -t "$PORT2" -vvvv >"$E2E_TMP/rigctld2.log" 2>&1 &
RIG2_PID=$!
trap 'kill -CONT $RIG_PID 2>/dev/null; kill $RIG_PID $RIG2_PID $DRIP_PID $STANDIN_PID $BUS_PID 2>/dev/null; cleanup' EXIT
poll 20 rigctl -m 2 -r "localhost:$PORT2" f || fail "the second rigctld did not start"
opened() { grep -c 'Connection opened' "$E2E_TMP/rigctld2.log"; }
C0=$(opened)
sed -i "s/^TransmitRigPort=.*/TransmitRigPort=$PORT2/" "$INI"
start_app "$BIN"
NAME2="rigctld at localhost:$PORT2"
poll 30 title_is "$WID" "Lumetick - $NAME2: this rig cannot report PTT: choose another source" \
    || fail "a rigctld without PTT: $(said)"
T0=$(now_ms)
asks() { grep -c 'rigctl_get_ptt entered' "$E2E_TMP/rigctld2.log"; }
N0=$(asks)
# Ten more questions: 13.5 s at the pace of a rig that tells PTT (1.5 s),
# never less, however busy the machine.
asked() { [ "$(asks)" -ge $((N0 + 10)) ]; }
poll 90 asked || fail "PTT was not asked again: $(asks) questions: $(said)"
T1=$(now_ms)
[ $((T1 - T0)) -ge 12000 ] || fail "ten more PTT questions in $((T1 - T0)) ms: asked more often than every 1.5 s"
# One try is two connections: the program's probe, then Hamlib's.
n=$(($(opened) - C0))
[ "$n" -eq 2 ] || fail "$n connections to a rigctld that cannot tell PTT (2 expected): $(said)"
n=$(grep -c "$NAME2: " "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "$n lines about a rigctld that cannot tell PTT (1 expected): $(said)"
title_is "$WID" "Lumetick - $NAME2: this rig cannot report PTT: choose another source" || fail "the title changed: $(said)"
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end: $(said)"

# A daemon that answers one byte a second: Hamlib's time limit is on each
# read, so its open would go on for as long as the bytes come. Said within
# a few seconds, once however often the program tries again, and the window
# answers all the while.
PORT3=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 - "$PORT3" >"$E2E_TMP/drip.log" 2>&1 <<'PY' &
import socket, sys, threading, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(8)
def drip(c):
    try:
        while True:
            c.send(b"0")
            time.sleep(1)
    except OSError:
        pass
while True:
    c, _ = server.accept()
    print("connection", flush=True)
    threading.Thread(target=drip, args=(c,), daemon=True).start()
PY
DRIP_PID=$!
poll 20 python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$PORT3" \
    || fail "the dripping daemon did not start"
sed -i "s/^TransmitRigPort=.*/TransmitRigPort=$PORT3/" "$INI"
start_app "$BIN"
NAME3="rigctld at localhost:$PORT3"
poll 30 title_is "$WID" "Lumetick - $NAME3: answering too slowly" || fail "a daemon that drips: $(said)"
# Three tries at least (two connections each, one of them the probe).
tries() { [ "$(grep -c connection "$E2E_TMP/drip.log")" -ge 7 ]; }
poll 90 tries || fail "the program did not try again: $(grep -c connection "$E2E_TMP/drip.log") connections: $(said)"
"$PROBE" ping "$WID" 1000 || fail "the window did not answer _NET_WM_PING within 1 s beside a dripping daemon"
n=$(grep -c "$NAME3: " "$E2E_TMP/app.log")
[ "$n" -eq 1 ] || fail "$n lines about the dripping daemon (1 expected): $(said)"
echo "PASS"
