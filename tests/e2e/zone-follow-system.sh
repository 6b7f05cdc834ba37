#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a half-hour zone (TZ=Asia/Kolkata, UTC+5:30), which the
# zone table cannot express. A settings file without FollowSystemZone keeps
# its fixed zone: zone 13 adds nothing to the local time. A first start (no
# settings file) follows the system zone: the minimized title is UTC, and
# closing saves FollowSystemZone=True.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config

ini_value() { sed -n "s/^$1=//p" "$INI"; }
zone_dialog() { named_window 'Select Time Zone'; }
no_zone_dialog() { ! zone_dialog >/dev/null; }
# The title is one of two texts (the clock may pass a minute meanwhile).
title_either() { t=$(title "$1"); [ "$t" = "$2" ] || [ "$t" = "$3" ]; }

export TZ=Asia/Kolkata DONT_FAKE_MONOTONIC=1
START='2026-12-12 10:15:00'
# The wall clock starts at 10:15 local time: UTC is half past five earlier.
utc_at() { date -u -d "@$(date -d "$START $1" +%s)" '+%-H:%M Zulu'; }
local_at() { date -d "$START $1" '+%-H:%M Zulu'; }
[ "$(utc_at '')" = "4:45 Zulu" ] || fail "date reads $START in $TZ as $(utc_at '') UTC"

# A file saved before the program could follow the system zone: fixed zone
# 13, whose UTC clock is the local time.
cat >"$INI" <<'INI'
[Options]
TimeZone=13
mnuItemWWV=False
INI
FAKE_TIME=$START start_app "$BIN"
minimize "$WID" || fail "the window manager did not minimize the window"
poll 10 title_either "$WID" "$(local_at '')" "$(local_at '+1 min')" ||
    fail "with a fixed zone the minimized title is '$(title "$WID")', not '$(local_at '')'"
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end after its window was closed"
[ "$(ini_value FollowSystemZone)" = "False" ] || fail "FollowSystemZone is '$(ini_value FollowSystemZone)', not False"
[ "$(ini_value TimeZone)" = "13" ] || fail "TimeZone is '$(ini_value TimeZone)', not 13"

# A first start: the zone dialog is offered (following the system zone);
# its close box leaves it as it is.
rm -f "$INI"
FAKE_TIME=$START start_app "$BIN"
poll 10 zone_dialog || fail "the zone dialog did not open at the first start"
DLG=$(zone_dialog)
geometry=$(xwininfo -id "$DLG" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
[ "$geometry" = "273 176" ] || fail "zone dialog client size is $geometry, not 273 176"
close_by_wm "$DLG"
poll 5 no_zone_dialog || fail "the close box did not hide the zone dialog"

minimize "$WID" || fail "the window manager did not minimize the window"
poll 10 title_either "$WID" "$(utc_at '')" "$(utc_at '+1 min')" ||
    fail "following the system zone the minimized title is '$(title "$WID")', not '$(utc_at '')'"

close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end after its window was closed"
[ "$(ini_value FollowSystemZone)" = "True" ] || fail "FollowSystemZone is '$(ini_value FollowSystemZone)', not True"
[ "$(ini_value TimeZone)" = "" ] || fail "TimeZone is '$(ini_value TimeZone)', not empty"

# The next start follows again and asks for no zone.
FAKE_TIME=$START start_app "$BIN"
minimize "$WID" || fail "the window manager did not minimize the window"
poll 10 title_either "$WID" "$(utc_at '')" "$(utc_at '+1 min')" ||
    fail "at the next start the minimized title is '$(title "$WID")', not '$(utc_at '')'"
no_zone_dialog || fail "the zone dialog opened although the system zone is followed"
close_by_wm "$WID"
poll 10 app_ended || fail "the program did not end after its window was closed"
echo "ok: fixed zone kept from an old file; first start follows $TZ, minimized title in UTC"
