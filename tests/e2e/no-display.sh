#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Started without a display it can reach, the program says which display it
# tried in one line and ends with status 1 (no abort, no core dump).
BIN=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ulimit -c 0
check() { # DISPLAY_VALUE EXPECTED_LINE
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$1" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp" \
        "$BIN" >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ $status -eq 1 ] || fail "DISPLAY=$1: status $status: $(cat "$tmp/err")"
    [ "$(cat "$tmp/err")" = "$2" ] || fail "DISPLAY=$1: standard error is: $(cat "$tmp/err")"
    [ ! -s "$tmp/out" ] || fail "DISPLAY=$1: standard output is: $(cat "$tmp/out")"
}
check :1999 'lumetick: cannot open display ":1999"'
check "" 'lumetick: cannot open a display: none is set (DISPLAY is empty)'
echo "PASS"
