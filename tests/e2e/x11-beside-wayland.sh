#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# With an X server and a Wayland compositor both reachable (DISPLAY and
# WAYLAND_DISPLAY set, as in a Wayland session with XWayland), the program
# runs through the X server: its window is an X11 window under the X11
# window manager, minimizing it shows the UTC title, and nothing is said
# about a Wayland session. QT_QPA_PLATFORM=wayland still takes the
# compositor.
. "$(dirname "$0")/lib.sh"
BIN=$1
[ -n "$WITH_WESTON_PID" ] && [ -n "$DISPLAY" ] || fail "run under scripts/with-x11 and scripts/with-weston"
[ -n "$WAYLAND_DISPLAY" ] || fail "no WAYLAND_DISPLAY"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "SKIPPED: Qt's Wayland platform (qt6-wayland) is not installed"; exit 0; }
new_config
printf '[Options]\nTimeZone=7\n' >"$INI"
XDG_SESSION_TYPE=wayland start_app "$BIN"
minimize "$WID" || fail "the window manager did not minimize the window"
poll 10 sh -c "xdotool getwindowname $WID | grep -q ' Zulu\$'" || fail "minimized title: [$(title "$WID")]"
grep -q 'Wayland' "$E2E_TMP/app.log" && fail "spoke of Wayland: $(cat "$E2E_TMP/app.log")"
# What the program starts does not inherit the choice.
helper=$(pgrep -P "$APP_PID" | head -n 1)
if [ -n "$helper" ] && tr '\0' '\n' <"/proc/$helper/environ" | grep -q '^QT_QPA_PLATFORM='; then
    fail "a child process inherited QT_QPA_PLATFORM"
fi
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end on SIGTERM"
APP_PID=

# Asked for in the environment, the compositor is used.
QT_QPA_PLATFORM=wayland "$BIN" >"$E2E_TMP/wayland.log" 2>&1 &
APP_PID=$!
poll 60 grep -q 'this Wayland session cannot offer' "$E2E_TMP/wayland.log" ||
    fail "QT_QPA_PLATFORM=wayland did not run on Wayland: $(cat "$E2E_TMP/wayland.log")"
main_window >/dev/null && fail "an X11 window appeared for a run on Wayland"
echo "PASS"
