#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Started at the same moment as the window manager, as a session's autostart
# does (before it, while it takes the screen, just after it), the window
# always appears, managed by the window manager.
# Fifty starts, each on a new private X server (a session's start is a
# fresh server: no properties left by an earlier window manager), with a
# window manager of its own started beside the program in another order or
# after another delay.
# Usage: start-with-wm.sh BINARY [STARTS]
. "$(dirname "$0")/lib.sh"
BIN=$1
STARTS=${2:-50}
new_config
trap 'cleanup; stop_x' EXIT
# -noreset, as in scripts/with-x11: a client that connects while the server
# resets itself after its last client left would be dropped.
start_x() {
    rm -f "$E2E_TMP/displayfd"
    mkfifo "$E2E_TMP/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$E2E_TMP/displayfd" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    XVFB=$!
    read -r n <"$E2E_TMP/displayfd" || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$n"
}
stop_x() {
    [ -n "$WM" ] && kill "$WM" 2>/dev/null && wait "$WM" 2>/dev/null
    WM=
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null && wait "$XVFB" 2>/dev/null
    XVFB=
}

# Managed: the window manager has taken the window in (WM_STATE Normal, in
# its client list) and the server shows it.
managed() {
    w=$(main_window) || return 1
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q Normal &&
        xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qi "$(printf '0x%x' "$w")" &&
        xwininfo -id "$w" | grep -q IsViewable
}
# What a failure to reach the server needs to be understood.
x_server_state() {
    kill -0 "$XVFB" 2>/dev/null && echo "the X server on $DISPLAY runs" || echo "the X server on $DISPLAY has ended"
    echo "its sockets listening: $(grep -c "/tmp/.X11-unix/X$n\$" /proc/net/unix); its log:"
    tail -n 20 "$E2E_TMP/xvfb.log"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

slow=""
i=0
while [ $i -lt "$STARTS" ]; do
    # The order turns with each start; the delay between the two grows
    # within each five starts (0 to 0.4 s).
    delay=$(echo "0 0.05 0.1 0.2 0.4" | cut -d' ' -f$((i % 5 + 1)))
    order=$((i / 5 % 2))
    printf '[Options]\nTimeZone=13\n' >"$INI"
    start_x
    t0=$(now_ms)
    if [ $order -eq 0 ]; then
        "$BIN" >"$E2E_TMP/app.log" 2>&1 &
        APP_PID=$!
        sleep "$delay"
        openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
        WM=$!
    else
        openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
        WM=$!
        sleep "$delay"
        "$BIN" >"$E2E_TMP/app.log" 2>&1 &
        APP_PID=$!
    fi
    what="start $((i + 1)) (the program $([ $order -eq 0 ] && echo "$delay s before" || echo "$delay s after") the window manager)"
    if ! poll 60 managed; then
        for w in $(xdotool search --classname '^lumetick$' 2>/dev/null); do
            echo "  window $w $(xwininfo -id "$w" | grep 'Map State') $(xprop -id "$w" WM_STATE | tr '\n' ' ')" >&2
        done
        fail "$what: the window was not shown and managed: $(cat "$E2E_TMP/app.log")
  $(x_server_state)"
    fi
    took=$(($(now_ms) - t0))
    [ $took -gt 2000 ] && slow="$slow $((i + 1)):${took}ms"
    kill "$APP_PID"
    poll 30 app_ended || fail "$what: the program did not end on SIGTERM"
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    stop_x
    i=$((i + 1))
done
echo "every one of $STARTS starts was shown; those that took more than 2 s:${slow:- none}"
echo "PASS"
