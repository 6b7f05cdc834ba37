#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Started at the same moment as the window manager, as a session's autostart
# does (before it, while it takes the screen, just after it), the window
# always appears, managed by the window manager, within a second of the
# window manager's readiness (it names its check window on the root window
# and, Openbox, publishes its list of clients).
# STARTS starts with each window manager named (openbox and xfwm4 unless
# named), each on a new private X server (a session's start is a fresh
# server: no properties left by an earlier window manager), with a window
# manager of its own started beside the program in another order or after
# another delay.
# Usage: start-with-wm.sh BINARY [STARTS [WM...]]
. "$(dirname "$0")/lib.sh"
BIN=$1
STARTS=${2:-50}
shift 2 2>/dev/null || shift $#
WMS=${*:-openbox xfwm4}
new_config
BUS=
trap 'cleanup; stop_x; [ -n "$BUS" ] && kill "$BUS" 2>/dev/null' EXIT
# Xfwm4 reads its settings over a session bus: one private bus for the run.
case " $WMS " in
*" xfwm4 "*)
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$E2E_TMP/bus.address" \
        4>"$E2E_TMP/bus.pid" >/dev/null 2>&1 || fail "no session bus for xfwm4"
    BUS=$(cat "$E2E_TMP/bus.pid")
    mkdir -p "$E2E_TMP/wm-home"
    ;;
esac
start_wm() {
    case $1 in
    openbox) openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 & ;;
    xfwm4) env HOME="$E2E_TMP/wm-home" XDG_CONFIG_HOME="$E2E_TMP/wm-home/.config" \
        DBUS_SESSION_BUS_ADDRESS="$(cat "$E2E_TMP/bus.address")" NO_AT_BRIDGE=1 \
        xfwm4 --compositor=off --sm-client-disable >"$E2E_TMP/wm.log" 2>&1 & ;;
    esac
    WM=$!
}
# The window manager manages windows.
wm_ready_now() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        { [ "$wm" = xfwm4 ] || xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '('; }
}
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

# One start: the program and the window manager in the order and with the
# delay of start number $i; sets TOOK (ms from the window manager's
# readiness to the window managed and shown).
one_start() {
    delay=$(echo "0 0.05 0.1 0.2 0.4" | cut -d' ' -f$((i % 5 + 1)))
    order=$((i / 5 % 2))
    printf '[Options]\nTimeZone=13\n' >"$INI"
    start_x
    if [ $order -eq 0 ]; then
        "$BIN" >"$E2E_TMP/app.log" 2>&1 &
        APP_PID=$!
        sleep "$delay"
        start_wm "$wm"
    else
        start_wm "$wm"
        sleep "$delay"
        "$BIN" >"$E2E_TMP/app.log" 2>&1 &
        APP_PID=$!
    fi
    what="$wm start $((i + 1)) (the program $([ $order -eq 0 ] && echo "$delay s before" || echo "$delay s after") the window manager)"
    ready_at=
    end=$(($(now_ms) + 60000))
    while :; do
        [ -z "$ready_at" ] && wm_ready_now && ready_at=$(now_ms)
        if [ -n "$ready_at" ] && managed; then
            TOOK=$(($(now_ms) - ready_at))
            break
        fi
        if [ "$(now_ms)" -ge $end ]; then
            for w in $(xdotool search --classname '^lumetick$' 2>/dev/null); do
                echo "  window $w $(xwininfo -id "$w" | grep 'Map State') $(xprop -id "$w" WM_STATE | tr '\n' ' ')" >&2
            done
            fail "$what: the window was not shown and managed (window manager ready: ${ready_at:-never}): $(cat "$E2E_TMP/app.log")
  $(x_server_state)"
        fi
        sleep 0.02
    done
    kill "$APP_PID"
    poll 30 app_ended || fail "$what: the program did not end on SIGTERM"
    wait "$APP_PID" 2>/dev/null
    APP_PID=
    stop_x
}

status=0
for wm in $WMS; do
    command -v "$wm" >/dev/null 2>&1 || { echo "$wm is not installed: its starts are skipped"; continue; }
    late=""
    all=""
    i=0
    while [ $i -lt "$STARTS" ]; do
        one_start
        all="$all $TOOK"
        [ "$TOOK" -gt 1000 ] && late="$late $((i + 1)):${TOOK}ms"
        i=$((i + 1))
    done
    sorted=$(echo $all | tr ' ' '\n' | sort -n)
    p50=$(echo "$sorted" | awk -v n="$STARTS" 'NR == int((n + 1) / 2)')
    max=$(echo "$sorted" | tail -n 1)
    echo "$wm: $STARTS starts, from the window manager's readiness to the window shown: median ${p50} ms, most ${max} ms; later than 1 s:${late:- none}"
    [ -n "$late" ] && status=1
done
[ $status -eq 0 ] || fail "a window was shown later than 1 s after the window manager's readiness"
echo "PASS"
