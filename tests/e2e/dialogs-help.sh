#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# F1 opens the help viewer showing the guide beside the real main window; F1
# again brings the same viewer forward. A copy of the program without the
# guide beside it reports the missing file in the viewer.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
poll 30 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\n' >"$INI"

[ -f "$(dirname "$BIN")/Lumetick.hlp" ] || fail "Lumetick.hlp is not beside the program"
start_app "$BIN"
press_until F1 "Using Lumetick" || fail "F1 did not open the guide"
HELP=$(named_window "Using Lumetick")
xprop -id "$HELP" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL && fail "the help viewer is modal"

# The main window stays usable; F1 there brings the one viewer forward.
xdotool windowactivate --sync "$WID"
xdotool key --window "$WID" F1
poll 10 sh -c "[ \"\$(xdotool getactivewindow)\" = $HELP ]" || fail "F1 did not bring the viewer forward"
[ "$(named_windows "Using Lumetick" | wc -l)" -eq 1 ] || fail "a second viewer opened"
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end when closed"
APP_PID=

# The same program in a folder without the guide.
mkdir -p "$E2E_TMP/bare"
cp "$BIN" "$E2E_TMP/bare/lumetick"
start_app "$E2E_TMP/bare/lumetick"
press_until F1 "Lumetick Help" || fail "no help viewer for a missing guide"
kill -0 "$APP_PID" || fail "the program ended"
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end when closed"
echo "PASS"
