#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# An alarm asks the desktop for attention: while another program's window is
# the active one, the hourly announcement at hh:16:59 (its sound a file that
# does not exist, so no audio is needed) marks the main window with
# _NET_WM_STATE_DEMANDS_ATTENTION, which the window manager clears again when
# the window is activated.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=13\nmnuItemWWV=True\nmnuItemSilent=False\nmnuItemNotify=False\nWWVAlarm=%s\n' \
    "$E2E_TMP/no-such-sound.wav" >"$INI"
demands() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_DEMANDS_ATTENTION; }
active_is() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$1")\$"; }
FAKE_TIME='2026-12-12 10:16:50' start_app "$BIN"
poll 10 wm_ready || fail "no window manager"

# Another program's window takes the focus.
xmessage -name other -geometry +400+300 "another program" &
OTHER_PID=$!
trap 'kill $OTHER_PID 2>/dev/null; cleanup' EXIT
other_window() { xdotool search --onlyvisible --classname '^other$' | head -n 1 | grep .; }
poll 10 other_window || fail "the other window did not appear"
OTHER=$(other_window)
xdotool windowactivate --sync "$OTHER" 2>/dev/null
poll 5 active_is "$OTHER" || fail "the other window is not the active one: $(xprop -root _NET_ACTIVE_WINDOW)"
demands "$WID" && fail "attention asked for before any alarm: $(xprop -id "$WID" _NET_WM_STATE)"

# The announcement at 10:16:59; its caption shows while it is carried out.
poll 15 demands "$WID" || fail "no request for attention by 10:17: $(xprop -id "$WID" _NET_WM_STATE) [$(title "$WID")]"
active_is "$OTHER" || fail "the alarm took the focus from the other window: $(xprop -root _NET_ACTIVE_WINDOW)"

# Activating the window answers the request.
xdotool windowactivate --sync "$WID" 2>/dev/null
poll 5 active_is "$WID" || fail "the main window could not be activated"
answered() { ! demands "$1"; }
poll 5 answered "$WID" || \
    fail "the request for attention stayed after the window was activated: $(xprop -id "$WID" _NET_WM_STATE)"
echo "PASS"
