#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The silent screen alarm under a real window manager: at hh:16:59 with the
# announcement's sound off, the window runs through its states (the title
# shows the UTC form while it is minimized) and ends as it began, normal and
# on the screen, titled "Lumetick".
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\n' >"$INI"
# Half a minute before the alarm: on a busy machine the start alone can take
# seconds, and the watch on the title must be there before the flash.
FAKE_TIME='2026-12-12 10:16:29' start_app "$BIN"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }
poll 60 flashed || { kill $spy; fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"; }
settled() {
    title_is "$WID" "Lumetick" && xwininfo -id "$WID" | grep -q IsViewable &&
        ! xprop -id "$WID" _NET_WM_STATE | grep -q HIDDEN
}
poll 30 settled || { kill $spy; fail "the window did not end normal: [$(title "$WID")] $(xprop -id "$WID" _NET_WM_STATE)"; }
kill $spy
echo "PASS"
