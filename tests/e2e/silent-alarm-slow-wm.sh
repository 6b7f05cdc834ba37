#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The silent screen alarm meets a window manager that answers late, as under
# heavy load: the window manager is paused from just before the flash until
# well after it, so it takes all of the flash's state requests at once and
# late. The window must still end as it began: normal, on the screen, titled
# "Lumetick".
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
[ -n "$E2E_WM_PID" ] || fail "E2E_WM_PID is not set (run under scripts/with-x11)"
poll 30 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\n' >"$INI"
# A paused window manager must never outlive the test.
resume_wm() { kill -CONT "$E2E_WM_PID" 2>/dev/null; }
trap 'resume_wm; cleanup' EXIT
FAKE_TIME='2026-12-12 10:16:55' start_app "$BIN"
poll 5 title_is "$WID" "Lumetick" || fail "title is '$(title "$WID")', not Lumetick"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
kill -STOP "$E2E_WM_PID" || fail "could not pause the window manager"
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }
ended_normal_title() { tail -n 1 "$E2E_TMP/titles" | grep -q '"Lumetick"'; }
if ! poll 10 flashed; then
    resume_wm; kill $spy; fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"
fi
poll 2 ended_normal_title
# Late, but within the time the program waits for the window manager's answers.
sleep 1.3
resume_wm
settled() {
    title_is "$WID" "Lumetick" && xwininfo -id "$WID" | grep -q IsViewable &&
        ! xprop -id "$WID" _NET_WM_STATE | grep -q HIDDEN
}
poll 5 settled || { kill $spy; fail "the window did not end normal: [$(title "$WID")] $(xprop -id "$WID" _NET_WM_STATE) $(xwininfo -id "$WID" | grep 'Map State')"; }
# And it stays so once the window manager has said all it had to say.
sleep 2
settled || { kill $spy; fail "the window left the normal state: [$(title "$WID")] $(xprop -id "$WID" _NET_WM_STATE)"; }
kill $spy
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end when closed"
echo "PASS"
