#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop notification from the real program: a private session bus
# with a stand-in of the notification service that records each call. At
# hh:16:59, with the announcement's sound off and the silent alarm on, the
# service hears "Time-signal announcement" from "Lumetick"; with the option
# off it hears nothing.
. "$(dirname "$0")/lib.sh"
BIN=$1
STANDIN=$2
command -v dbus-daemon >/dev/null || { echo "SKIPPED: dbus-daemon is not installed"; exit 0; }
BUSDIR=$(mktemp -d)

start_notification_service "$STANDIN" "$BUSDIR"
cleanup_bus() {
    kill "$STANDIN_PID" "$BUS_PID" 2>/dev/null
    rm -rf "$BUSDIR"
}
trap cleanup_bus EXIT

run_case() { # $1: value of mnuItemNotify
    new_config
    trap 'cleanup; cleanup_bus' EXIT
    : >"$RECORD"
    printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\nmnuItemNotify=%s\n' "$1" >"$INI"
    # The program's clock starts at 10:16:47 after the launch: twelve seconds
    # for the start and the watch on the titles before the alarm, also on a
    # busy machine.
    launched=$(now_ms)
    FAKE_TIME='2026-12-12 10:16:47' start_app "$BIN"
    spy_titles
    in_time "$launched" 12000 "the alarm"
    notified() { grep -q 'Time-signal announcement' "$RECORD"; }
    # The silent alarm's flash shows the alarm has come: its minimized title.
    flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }
    recorded() { [ -s "$RECORD" ]; }
    if [ "$1" = True ]; then
        poll 60 notified || fail "no notification by 10:17: [$(cat "$RECORD")] $(cat "$E2E_TMP/app.log")"
        grep -q '"Lumetick"' "$RECORD" || fail "the notification does not name the program: $(cat "$RECORD")"
    else
        poll 60 flashed || fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"
        # No call must reach the service: nothing shows that one will not
        # come, so the service is watched for a while after the alarm.
        observe_for 4 recorded || fail "a notification came with the option off: $(cat "$RECORD")"
    fi
    stop_spy
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null
}
run_case True
run_case False
echo "PASS"
