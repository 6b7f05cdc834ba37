#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a window manager: its title, the minimized title,
# no memory segment shared with the X server,
# the compact view by F7 and back by a click, and closing through the
# window manager.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
# A stored zone that selects none: no first-start dialog, an empty UTC clock.
printf '[Options]\nTimeZone=none\n' >"$INI"
start_app "$BIN"

poll 30 title_is "$WID" "Lumetick" || fail "title is '$(title "$WID")', not Lumetick"
# After a few displayed seconds the pixels have gone to the X server over the
# connection alone: no memory segment shared with the server is mapped (the
# server's memfd, or a System V segment), whose reuse would cost a round
# trip to the server every second. The seconds shown: the window's pixels
# at the server change with each new second painted.
poll 30 pixels_hash "$WID" || fail "the window's pixels cannot be read"
shown=$(pixels_hash "$WID")
new_second() { h=$(pixels_hash "$WID") && [ "$h" != "$shown" ] && shown=$h; }
for second in 1 2; do
    poll 30 new_second || fail "the window did not paint a new second ($second)"
done
grep -E 'memfd:xorg|SYSV' "/proc/$APP_PID/maps" >"$E2E_TMP/shm-maps" &&
    fail "the program maps a segment shared with the X server: $(cat "$E2E_TMP/shm-maps")"
# 1145 twips are 76 pixels at 96 dpi, frame and menu bar included.
poll 30 outer_height_is "$WID" 76 || fail "outer height $(outer_height "$WID"), not 76"

minimize "$WID" || fail "the window manager did not minimize the window"
poll 30 title_is "$WID" " Zulu" || fail "minimized title is '$(title "$WID")'"
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowmap "$WID"
poll 30 title_is "$WID" "Lumetick" || fail "restored title is '$(title "$WID")'"

full=$(client_height "$WID")
xdotool windowactivate --sync "$WID"
xdotool key --window "$WID" F7
poll 30 sh -c "[ \$(xwininfo -id $WID | awk '/Height:/ {print \$2}') -lt $full ]" ||
    fail "F7 did not make the window shorter ($full)"
# 800 twips are 53 pixels: the frame takes its part, the client the rest.
poll 30 outer_height_is "$WID" 53 || fail "compact outer height $(outer_height "$WID"), not 53"
compact=$(client_height "$WID")
# A click on the surface below the clocks brings the full view back.
xdotool mousemove --window "$WID" 4 $((compact - 3)) click 1
poll 30 sh -c "[ \$(xwininfo -id $WID | awk '/Height:/ {print \$2}') -eq $full ]" ||
    fail "the click did not restore the full view ($(client_height "$WID") vs $full)"
echo "full client height $full px, compact $compact px"

close_by_wm "$WID"
poll 30 app_ended || fail "the program did not end when closed"
grep -q '^mnuItemWWV=True' "$INI" || fail "closing did not write the settings: $(cat "$INI")"
grep -q '^TimeZone=none' "$INI" || fail "the stored zone text was not kept"
echo "PASS"
