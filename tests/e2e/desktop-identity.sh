#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's window matches its launcher, as docks and task bars
# match them. On X11 that is the class: the launcher's StartupWMClass names
# the window's WM_CLASS. Where Qt also puts the desktop file name (given by
# the program: the AppStream id, the launcher's file name) on the window, in
# _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE, it must be that id; Qt 6.4
# does so only on Wayland, as the window's app_id.
. "$(dirname "$0")/lib.sh"
BIN=$1
APP_ID=org.lumetick.Lumetick
SRC=$(cd "$(dirname "$0")/../.." && pwd)
new_config
printf '[Options]\nTimeZone=13\n' >"$INI"
start_app "$BIN"

props=$(xprop -id "$WID" _GTK_APPLICATION_ID _KDE_NET_WM_DESKTOP_FILE WM_CLASS)
echo "$props"
launcher="$SRC/packaging/$APP_ID.desktop"
[ -f "$launcher" ] || fail "no launcher packaging/$APP_ID.desktop"
wmclass=$(sed -n 's/^StartupWMClass=//p' "$launcher")
[ -n "$wmclass" ] || fail "the launcher names no StartupWMClass"
echo "$props" | grep -q "^WM_CLASS(STRING) = \"$wmclass\"," ||
    fail "the window's WM_CLASS does not begin with \"$wmclass\", the launcher's StartupWMClass"
for prop in _GTK_APPLICATION_ID _KDE_NET_WM_DESKTOP_FILE; do
    value=$(echo "$props" | sed -n "s/^$prop([A-Z0-9_]*) = \"\(.*\)\"$/\1/p")
    [ -z "$value" ] || [ "$value" = "$APP_ID" ] || fail "$prop is \"$value\", not $APP_ID"
done
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end when closed"
echo "PASS"
