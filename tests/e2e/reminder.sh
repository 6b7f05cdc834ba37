#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# F5 starts the station ID reminder in the real program: the title counts
# down from "( 10 ) Lumetick"; F5 again stops it and the title returns.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=13\n' >"$INI"
# Early in a minute, so that the first countdown text is "( 10 )".
FAKE_TIME='2026-12-12 10:00:05' start_app "$BIN"
poll 5 title_is "$WID" "Lumetick" || fail "title is '$(title "$WID")'"
xdotool windowactivate --sync "$WID"
xdotool key --window "$WID" F5
poll 5 title_is "$WID" "( 10 ) Lumetick" || fail "after F5 the title is '$(title "$WID")'"
xdotool key --window "$WID" F5
poll 5 title_is "$WID" "Lumetick" || fail "after the second F5 the title is '$(title "$WID")'"
echo "PASS"
