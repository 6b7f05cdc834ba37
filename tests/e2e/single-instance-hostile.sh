#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Nothing left at the socket's path, and no other user, keeps the program
# from starting; a later start then hands over to it, within a bound:
#  - a server of the user nobody that answers as the program would, in the
#    runtime folder and where the socket used to go when the runtime
#    folder's path is too long (a predictable name in the temporary folder);
#  - a link at the socket's path to a socket that closes each connection;
#  - a folder at the socket's path;
#  - a runtime folder the user cannot write (the program runs as nobody
#    here, as root can write anywhere).
# And forty connections under `ulimit -n 32` do not make the program spin;
# a start afterwards is answered.
# The fake servers run as nobody through setpriv (util-linux).
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=7\n' >"$INI"
poll 20 wm_ready || fail "the window manager did not start"
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root, to run servers and the program as the user nobody"; exit 0; }
getent passwd nobody >/dev/null || { echo "SKIPPED: this system has no user nobody"; exit 0; }
NOGROUP=$(id -gn nobody)

# A folder the user nobody can use too, and a command that runs another as
# nobody (by exec, so that the program's process is the one started).
SHARED=$(mktemp -d)
chmod 755 "$SHARED"
chown nobody "$SHARED"
AS_NOBODY="$SHARED/as-nobody"
printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=%s --clear-groups env PATH=/usr/bin:/bin HOME=%s "$@"\n' \
    "$NOGROUP" "$SHARED" >"$AS_NOBODY"
chmod 755 "$AS_NOBODY"
trap 'cleanup; kill $SERVERS 2>/dev/null; rm -rf "$SHARED"' EXIT
SERVERS=
cat >"$SHARED/server.py" <<'PY'
# server.py PATH ok|close: listens at PATH; answers "ok" to each request, or
# closes each connection at once.
import os, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
s.listen(16)
print("ready", flush=True)
while True:
    c, _ = s.accept()
    if sys.argv[2] == "ok":
        c.settimeout(5)
        try:
            c.recv(16)
            c.sendall(b"ok\n")
        except OSError:
            pass
    c.close()
PY

window_count() { xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null | while read -r w; do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q NORMAL && echo "$w"; done | wc -l; }
one_window() { [ "$(window_count)" -eq 1 ]; }

# serve PATH MANNER [RUNNER]: a fake server at PATH, once it listens.
serve() {
    rm -f "$SHARED/server.log"
    $3 /usr/bin/python3 "$SHARED/server.py" "$1" "$2" >"$SHARED/server.log" 2>&1 &
    SERVERS="$SERVERS $!"
    poll 20 grep -q ready "$SHARED/server.log" || fail "the fake server did not start: $(cat "$SHARED/server.log")"
}

# starts CASE [RUNNER]: the program comes up with its window despite what
# is at its socket's path, and a second start hands over to it within the
# bound and ends with status 0.
starts() {
    RUN_AS=$2 start_app "$BIN"
    timeout 30 $2 "$BIN" >"$E2E_TMP/second.log" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "$1: the second start ended with status $status: $(cat "$E2E_TMP/second.log")"
    one_window || fail "$1: $(window_count) main windows are open after a second start"
    kill "$APP_PID"
    poll 20 app_ended || fail "$1: the program did not end"
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    kill $SERVERS 2>/dev/null
    SERVERS=
}

SOCKET="$XDG_RUNTIME_DIR/lumetick-0"

# Another user's server, moved into the runtime folder.
serve "$SHARED/theirs" ok "$AS_NOBODY"
mv "$SHARED/theirs" "$SOCKET"
starts "a server of nobody's in the runtime folder"

# Another user's server where the socket used to lie when the runtime
# folder's path is too long: a bare name in the temporary folder.
LONG="$E2E_TMP/a-runtime-folder-whose-path-is-too-long-for-a-socket-address-on-this-system-at-all"
mkdir -p "$LONG"
chmod 700 "$LONG"
mkdir -m 1777 "$SHARED/tmp"
serve "$SHARED/tmp/lumetick-0-$(printf %s "$LONG" | sha1sum | cut -c1-12)" ok "$AS_NOBODY"
XDG_RUNTIME_DIR=$LONG TMPDIR="$SHARED/tmp" starts "a server of nobody's under the old name in the temporary folder"
# and nobody's folder where the program's own would be.
rm -rf "$SHARED/tmp/lumetick-0"
"$AS_NOBODY" mkdir -m 700 "$SHARED/tmp/lumetick-0"
XDG_RUNTIME_DIR=$LONG TMPDIR="$SHARED/tmp" starts "nobody's folder in the temporary folder"

# A link at the socket's path to a socket that closes each connection.
serve "$E2E_TMP/closing" close
ln -s "$E2E_TMP/closing" "$SOCKET"
starts "a link to a socket that closes each connection"
[ -S "$E2E_TMP/closing" ] || fail "the link's target was removed"

# A folder at the socket's path.
mkdir -p "$SOCKET/inside"
starts "a folder at the socket's path"

# A runtime folder the user cannot write, the program run as nobody.
mkdir -p "$SHARED/run" "$SHARED/config/Lumetick" "$SHARED/tmp2"
cp "$INI" "$SHARED/config/Lumetick/"
chown -R nobody "$SHARED/config" "$SHARED/run"
chmod 500 "$SHARED/run"
chmod 1777 "$SHARED/tmp2"
XDG_RUNTIME_DIR="$SHARED/run" XDG_CONFIG_HOME="$SHARED/config" TMPDIR="$SHARED/tmp2" starts \
    "a runtime folder the user cannot write" "$AS_NOBODY"

# Forty connections held while the program may have only 32 descriptors:
# its processor time over three seconds stays far from a busy loop, and a
# later start is answered.
start_app sh -c 'ulimit -n 32 && exec "$0"' "$BIN"
/usr/bin/python3 - "$SOCKET" >"$E2E_TMP/flood.log" 2>&1 <<'PY' &
import socket, sys, time
held = []
for i in range(40):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(sys.argv[1])
    except OSError:
        pass
    held.append(s)
print("held", flush=True)
time.sleep(30)
PY
FLOOD=$!
SERVERS=$FLOOD
poll 20 grep -q held "$E2E_TMP/flood.log" || fail "the connections were not made: $(cat "$E2E_TMP/flood.log")"
ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
# A measure over a span of time, taken once the connections are held: a
# program that spins would show it in its processor time. It must live
# through the span.
before=$(ticks)
observe_for 3 app_ended || fail "the program ended under the connections: $(cat "$E2E_TMP/app.log")"
used=$(( $(ticks) - before ))
echo "processor time over three seconds of forty connections: $used clock ticks"
[ "$used" -lt 50 ] || fail "the program used $used clock ticks of processor time in three seconds"
timeout 30 "$BIN" >"$E2E_TMP/second.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "a start after the flood ended with status $status: $(cat "$E2E_TMP/second.log")"
one_window || fail "$(window_count) main windows are open after a start after the flood"
kill -0 "$APP_PID" || fail "the program ended"
echo "PASS"
