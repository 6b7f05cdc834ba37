#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The silent flash, ROUNDS times from the normal state and ROUNDS times from
# the minimized state, under the window manager that scripts/with-x11
# started: each ends in the state it began, the window at its place and
# size (the minimized one once brought back), and the window was seen
# minimized (flash from normal) or shown (flash from minimized) three times
# or more. Prints the figures of the rounds.
# Usage: flash-ends.sh BINARY [ROUNDS]
. "$(dirname "$0")/lib.sh"
BIN=$1
ROUNDS=${2:-1}
new_config
poll 60 wm_ready || fail "no window manager on the display"
wm=${LUMETICK_WM:-openbox}

iconic() { xprop -id "$1" WM_STATE | grep -q 'state: Iconic'; }
shown_normal() {
    xwininfo -id "$WID" | grep -q IsViewable && ! iconic "$WID" && ! is_minimized "$WID" &&
        ! xprop -id "$WID" _NET_WM_STATE | grep -q MAXIMIZED
}
where() { echo "$(frame_pos "$WID") $(xwininfo -id "$WID" | awk '/Width:/ {w = $2} /Height:/ {print w "x" $2}')"; }
# The flash at 10:16:59 has begun: from normal, the minimized title shows;
# from minimized (whose title shows it before), the window is shown.
flashed() {
    if [ "$start" = minimized ]; then grep -q 'window state: Normal' "$E2E_TMP/titles"
    else grep -q 'Zulu' "$E2E_TMP/titles"; fi
}
# One flash: START is normal or minimized.
one_flash() {
    printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\n' >"$INI"
    FAKE_TIME='2026-12-12 10:16:53' start_app "$BIN"
    poll 20 title_is "$WID" "Lumetick" || fail "$what: title is '$(title "$WID")'"
    # At the program's own size (270 x 76 px outer, wider only by a frame),
    # and still there half a second later.
    own_size() { [ "$(xwininfo -id "$WID" | awk '/Width:/ {print $2}')" -lt 400 ]; }
    settled() { a=$(where); sleep 0.5; [ "$a" = "$(where)" ] && shown_normal && own_size; }
    poll 20 settled || fail "$what: the window did not settle"
    before=$(where)
    if [ "$1" = minimized ]; then
        minimize "$WID" || fail "$what: the window manager did not minimize the window"
    fi
    : >"$E2E_TMP/titles"
    stdbuf -oL xprop -spy -id "$WID" WM_NAME WM_STATE >"$E2E_TMP/titles" 2>/dev/null &
    spy=$!
    poll 30 flashed || { kill $spy; fail "$what: no flash: $(cat "$E2E_TMP/titles")"; }
    if [ "$1" = minimized ]; then
        # The run shows the window four times (three rounds and the last
        # normal state; a busy window manager may merge two): it is taken
        # as over once three have been seen and the window is minimized
        # again, and judged after the program's watch below.
        ended() {
            [ "$(grep -c 'window state: Normal' "$E2E_TMP/titles")" -ge 3 ] && iconic "$WID" && is_minimized "$WID" &&
                title "$WID" | grep -q ' Zulu$'
        }
    else
        ended() { shown_normal && title_is "$WID" "Lumetick" && [ "$(where)" = "$before" ]; }
    fi
    poll 20 ended || { kill $spy; fail "$what: did not end as it began: $(where) (was $before) $(xprop -id "$WID" WM_STATE _NET_WM_STATE | tr '\n' ' ') title '$(title "$WID")', $(grep -c 'window state: Normal' "$E2E_TMP/titles") times shown"; }
    # A busy window manager answers late, and the program's watch on its
    # answers puts a wrong one right: the end that counts is the one after
    # that watch (see wait_out_flash_watch), and it must hold.
    wait_out_flash_watch
    poll 5 ended || { kill $spy; fail "$what: did not end as it began: $(where) (was $before) $(xprop -id "$WID" WM_STATE _NET_WM_STATE | tr '\n' ' ')"; }
    moved_on() { ! ended; }
    observe_for 2 moved_on || { kill $spy; fail "$what: the end did not hold: $(where) (was $before) $(xprop -id "$WID" WM_STATE _NET_WM_STATE | tr '\n' ' ')"; }
    kill $spy
    if [ "$1" = minimized ]; then
        phases=$(grep -c 'window state: Normal' "$E2E_TMP/titles")
        xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowmap "$WID"
        back() { shown_normal && [ "$(where)" = "$before" ]; }
        poll 20 back || fail "$what: brought back at $(where), not $before"
    else
        phases=$(grep -c 'window state: Iconic' "$E2E_TMP/titles")
    fi
    [ "$phases" -ge 3 ] || fail "$what: seen $([ "$1" = minimized ] && echo shown || echo minimized) $phases times, not 3 or more"
    kill "$APP_PID"
    poll 20 app_ended || fail "$what: the program did not end"
    counts="$counts $phases"
}

for start in normal minimized; do
    counts=""
    r=1
    while [ $r -le "$ROUNDS" ]; do
        what="$wm, flash $r from $start"
        one_flash $start
        r=$((r + 1))
    done
    echo "$wm: $ROUNDS of $ROUNDS flashes from $start ended as they began; phases seen:$counts"
done
echo "PASS"
