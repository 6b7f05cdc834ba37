#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line without a display: --help and --version print and end
# with status 0; an unknown option or a stray argument prints the usage on
# standard error and ends with status 2. No window is opened for any.
BIN=$1
VERSION=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# run EXPECTED_STATUS ARGS...: runs the program with no display reachable.
run() {
    want=$1; shift
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:1999 XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp" \
        "$BIN" "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ $status -eq "$want" ] || fail "$*: status $status, not $want: $(cat "$tmp/err")"
}
run 0 --help
head -n 1 "$tmp/out" | grep -q '^Usage: .*lumetick \[options\]$' || fail "--help: standard output is: $(cat "$tmp/out")"
grep -q -- '--version' "$tmp/out" || fail "--help does not name --version: $(cat "$tmp/out")"
[ ! -s "$tmp/err" ] || fail "--help: standard error is: $(cat "$tmp/err")"
run 0 -h
grep -q '^Usage: ' "$tmp/out" || fail "-h: standard output is: $(cat "$tmp/out")"
run 0 --version
[ "$(cat "$tmp/out")" = "Lumetick $VERSION" ] || fail "--version: standard output is: $(cat "$tmp/out")"
[ ! -s "$tmp/err" ] || fail "--version: standard error is: $(cat "$tmp/err")"
for bad in --frobnicate -x stray; do
    run 2 "$bad"
    [ ! -s "$tmp/out" ] || fail "$bad: standard output is: $(cat "$tmp/out")"
    grep -q '^Usage: ' "$tmp/err" || fail "$bad: no usage on standard error: $(cat "$tmp/err")"
done
# Output that cannot be written (a full device) is a failure, said on
# standard error, as the system's own tools do.
for opt in --help --version; do
    env -u WAYLAND_DISPLAY DISPLAY=:1999 XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp" "$BIN" "$opt" \
        >/dev/full 2>"$tmp/err"
    status=$?
    [ $status -eq 1 ] || fail "$opt into a full device: status $status, not 1"
    [ "$(cat "$tmp/err")" = "lumetick: write error: No space left on device" ] ||
        fail "$opt into a full device: standard error is: $(cat "$tmp/err")"
done
# A huge argument is named by its start, not echoed whole.
huge=$(head -c 100000 /dev/zero | tr '\000' a)
run 2 "$huge"
[ "$(wc -c <"$tmp/err")" -lt 2000 ] || fail "a 100 kB argument: $(wc -c <"$tmp/err") bytes on standard error"
grep -q "^lumetick: Unexpected argument 'a\{60\}[^a']\{1,3\}'\.$" "$tmp/err" || fail "a 100 kB argument: $(head -c 300 "$tmp/err")"
# Without any of them the program goes on to open its window, here failing
# for want of a display, as before.
run 1
echo "PASS"
