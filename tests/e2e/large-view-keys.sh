#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The large clock view of the real program under a real window manager, with
# keys faster than the window manager answers: a burst of F9 and F11 keys a
# few milliseconds apart, then Escape twice, brings back the large view and
# then the ordinary window at exactly the place and size they had. A size
# far larger than the screen asked of the large view by another program is
# cut to the screen's free area, and the program does not grow by the
# hundreds of megabytes such a window would take. The view shown once is
# written to the settings at the close.
#   large-view-keys.sh BINARY [KEYS] [DELAY_MS]   (400 keys 8 ms apart by default)
. "$(dirname "$0")/lib.sh"
BIN=$1
KEYS=${2:-400}
DELAY_MS=${3:-8}
new_config
poll 60 wm_ready || fail "no window manager on the display"
echo "window manager: ${LUMETICK_WM:-openbox}, $KEYS keys $DELAY_MS ms apart"
printf '[Options]\nTimeZone=13\nPositionTop=3000\nPositionLeft=4500\n' >"$INI"
start_app "$BIN"

# The outer frame as the window manager holds it: its corner, width and height.
frame_of() {
    set -- "$1" $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    xwininfo -id "$1" | awk -v l="${2:-0}" -v r="${3:-0}" -v t="${4:-0}" -v b="${5:-0}" '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x - l, y - t, w + l + r, h + t + b}'
}
frame_is() { [ "$(frame_of "$1")" = "$2" ]; }
client_size() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
is_full_screen() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
not_full_screen() { ! is_full_screen "$1"; }
# The screen's free area: x y width height.
work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d , | awk '{print $1, $2, $3, $4}'; }
frame_is_not() { [ "$(frame_of "$1")" != "$2" ]; }
# The frame is no larger than the free area.
frame_fits_work_area() {
    set -- $(frame_of "$1") $(work_area)
    [ "$3" -le "$7" ] && [ "$4" -le "$8" ]
}
frame_taller_than() { set -- $(frame_of "$1") "$2"; [ "$4" -gt "$5" ]; }
rss_kb() { awk '/^VmRSS:/ {print $2}' /proc/"$APP_PID"/status; }
peak_kb() { awk '/^VmHWM:/ {print $2}' /proc/"$APP_PID"/status; }
title_now_is() { title_is "$WID" "$1"; }

# press KEY CONDITION...: gives the window the keyboard and presses KEY
# until CONDITION holds (a key sent before the program has seen that it has
# the focus does nothing).
press() {
    key=$1; shift
    n=0
    until "$@"; do
        [ $n -lt 10 ] || return 1
        xdotool windowactivate --sync "$WID" 2>/dev/null
        xdotool key --window "$WID" "$key"
        poll 5 "$@"
        n=$((n + 1))
    done
}

# The ordinary window: 4500, 3000 twips put the frame at 300, 200; 76 px tall.
poll 30 outer_height_is "$WID" 76 || fail "outer height $(outer_height "$WID"), not 76"
poll 30 frame_at "$WID" 300 200 || fail "the frame is at $(frame_pos "$WID"), not 300 200"
ORDINARY=$(frame_of "$WID")
ORDINARY_CLIENT=$(client_size "$WID")
echo "ordinary window (x y w h): $ORDINARY, client $ORDINARY_CLIENT"

# The large view as it first comes, the size of two thirds of the free area
# in its middle; and back.
press F9 frame_taller_than "$WID" 300 || fail "F9 did not show the large view: frame $(frame_of "$WID")"
set -- $(work_area)
large_as_first() {
    set -- $(frame_of "$WID")
    [ "$3" -eq $((free_w * 2 / 3)) ] && [ "$4" -eq $((free_h * 2 / 3)) ]
}
free_w=$3 free_h=$4
poll 30 large_as_first || fail "the large view's frame is $(frame_of "$WID") in a free area of $(work_area)"
LARGE=$(frame_of "$WID")
echo "large view (x y w h): $LARGE"
xdotool key --window "$WID" F9
poll 30 frame_is "$WID" "$ORDINARY" || fail "back from the large view: $(frame_of "$WID"), not $ORDINARY"

# The burst: F9 and F11 in an order of their own (a fixed seed), ending in
# the full screen so that Escape twice leads back to the ordinary window.
# F9 shows or leaves the large view (from the full screen: the ordinary
# window), F11 shows or leaves the full screen.
keys=$(awk -v n="$KEYS" 'BEGIN {
    srand(30); view = "ordinary"
    for (i = 0; i < n; i++) {
        k = rand() < 0.5 ? "F9" : "F11"
        if (i == n - 1 && view != "large" && view != "ordinary") k = "F9"
        if (k == "F9") view = view == "ordinary" ? "large" : "ordinary"
        else view = view == "full" ? "large" : "full"
        printf "%s ", k
    }
    if (view != "full") printf "F11"
}')
xdotool windowactivate --sync "$WID" 2>/dev/null
# shellcheck disable=SC2086
xdotool key --window "$WID" --delay "$DELAY_MS" $keys
# Every key has been handled once F5, sent behind them, has started the
# reminder; F5 again stops it.
start_reminder_by_key "after the burst"
xdotool key --window "$WID" F5
poll 30 title_now_is Lumetick || fail "F5 after the burst was not handled: [$(title "$WID")]"
poll 30 is_full_screen "$WID" || fail "the burst did not end in the full screen: $(xprop -id "$WID" _NET_WM_STATE)"

# Escape: the large view of before, where it was.
press Escape not_full_screen "$WID" || fail "Escape did not leave the full screen"
poll 30 frame_is "$WID" "$LARGE" || fail "after the burst the large view came back at $(frame_of "$WID"), not $LARGE"
echo "large view after the burst: $(frame_of "$WID")"
# Escape again: the ordinary window of before.
xdotool key --window "$WID" Escape
poll 30 frame_is "$WID" "$ORDINARY" ||
    fail "after the burst the ordinary window came back at $(frame_of "$WID") (client $(client_size "$WID")), not $ORDINARY"
[ "$(client_size "$WID")" = "$ORDINARY_CLIENT" ] ||
    fail "after the burst the client area is $(client_size "$WID"), not $ORDINARY_CLIENT"
echo "ordinary window after the burst: $(frame_of "$WID"), client $(client_size "$WID")"

# A size far larger than the screen asked of the large view by another
# program (a pager, a script): the window ends within the free area.
press F9 frame_is "$WID" "$LARGE" || fail "F9 did not show the large view again: $(frame_of "$WID")"
rss_before=$(rss_kb)
peak_before=$(peak_kb)
xdotool windowsize "$WID" 10000 10000
poll 30 frame_is_not "$WID" "$LARGE" || fail "the window did not answer a 10000 x 10000 request: $(frame_of "$WID")"
poll 30 frame_fits_work_area "$WID" || fail "a 10000 x 10000 request left the frame at $(frame_of "$WID") in $(work_area)"
# Every event before it, the window's pictures at its new size included,
# has been handled once F5 has started the reminder.
start_reminder_by_key "after the request"
xdotool key --window "$WID" F5
poll 30 title_now_is Lumetick || fail "F5 after the request was not handled: [$(title "$WID")]"
echo "after a 10000 x 10000 request: frame $(frame_of "$WID"), memory $rss_before kB before, $(rss_kb) kB after, peak $peak_before kB before, $(peak_kb) kB after"
# The large view at the screen's size takes a few MB more than at two
# thirds of it; a 10000 x 10000 picture of the window takes 400 MB.
[ $(($(peak_kb) - peak_before)) -lt 65536 ] || fail "the peak memory grew from $peak_before kB to $(peak_kb) kB"

# The view was shown and left: the setting says so at the close.
press F9 frame_is "$WID" "$ORDINARY" || fail "F9 did not leave the large view: $(frame_of "$WID")"
close_by_wm "$WID"
poll 30 app_ended || fail "the program did not end"
grep -q '^mnuItemLargeClock=False' "$INI" || fail "mnuItemLargeClock is not False: $(grep -c '' "$INI") lines: $(grep LargeClock "$INI")"
echo "large view keys: PASS"
