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
poll 60 wm_ready || fail "no window manager on the display"
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\nmnuItemSilent=True\n' >"$INI"
# A paused window manager must never outlive the test.
resume_wm() { kill -CONT "$E2E_WM_PID" 2>/dev/null; }
trap 'resume_wm; cleanup' EXIT
# The program's clock starts at 10:16:47 after the launch, and reads no more
# than 10:16:47 plus the time since: twelve seconds for the start and the
# watch on the titles before the flash, also on a busy machine.
launched=$(now_ms)
FAKE_TIME='2026-12-12 10:16:47' start_app "$BIN"
poll 30 title_is "$WID" "Lumetick" || fail "title is '$(title "$WID")', not Lumetick"
spy_titles
# The pause begins when the program's clock may read 10:16:56, and must
# begin before 10:16:59.
since_launch() { echo $(($(now_ms) - launched)); }
near_flash() { [ "$(since_launch)" -ge 9000 ]; }
poll 30 near_flash
# A window manager paused while it holds the server grabbed would freeze
# every other client, the program and this test's title recorder with it: a
# pause after which the server does not answer another client at once is
# let go, and the window manager paused again a moment later.
x_answers() { timeout 1 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; }
paused=
while [ -z "$paused" ]; do
    [ "$(since_launch)" -lt 12000 ] || fail "the start took too long to pause the window manager before the flash"
    kill -STOP "$E2E_WM_PID" || fail "could not pause the window manager"
    if x_answers; then paused=1; else resume_wm; poll 1 x_answers; fi
done
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }
ended_normal_title() { tail -n 1 "$E2E_TMP/titles" | grep -q '"Lumetick"'; }
if ! poll 60 flashed; then
    resume_wm; fail "no flash by 10:17: $(cat "$E2E_TMP/titles")"
fi
# The flash runs on the program's side: its titles, the program's own and
# set without the window manager, are back at the normal one (the flash
# makes its requests in one go, so its end is at most a moment later).
if ! poll 30 ended_normal_title; then
    resume_wm; fail "the flash did not end: $(cat "$E2E_TMP/titles")"
fi
# The window manager stays paused for a span of time that is the test's
# subject: it answers late, but within the program's watch on its answers
# (two seconds from the flash's end, which came before the title showed it).
hold_for 1.3
resume_wm
settled() {
    title_is "$WID" "Lumetick" && xwininfo -id "$WID" | grep -q IsViewable &&
        ! xprop -id "$WID" _NET_WM_STATE | grep -q HIDDEN
}
unsettled() { ! settled; }
poll 30 settled || fail "the window did not end normal: [$(title "$WID")] $(xprop -id "$WID" _NET_WM_STATE) $(xwininfo -id "$WID" | grep 'Map State')"
# And it stays so once the window manager has said all it had to say: past
# the program's watch nothing corrects a late answer, and no event tells
# that none is coming, so the window is watched for a while.
wait_out_flash_watch
observe_for 2 unsettled ||
    fail "the window left the normal state: [$(title "$WID")] $(xprop -id "$WID" _NET_WM_STATE)"
stop_spy
close_by_wm "$WID"
poll 30 app_ended || fail "the program did not end when closed"
echo "PASS"
