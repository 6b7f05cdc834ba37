#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The zone dialog of the real program, opened from the Settings menu after a
# start with a stored zone (the dialog is made at that first showing): it
# comes up modal in its own window, Escape hides it, the next showing brings
# back the same window, a zone chosen from its list by the keyboard is the one
# the program saves.
. "$(dirname "$0")/lib.sh"
BIN=$1
new_config
printf '[Options]\nTimeZone=13\nmnuItemWWV=False\n' >"$INI"
start_app "$BIN"
poll 60 wm_ready || fail "no window manager"

zone_dialog() { named_window 'Select Time Zone'; }
no_zone_dialog() { ! zone_dialog >/dev/null; }
ini_value() { sed -n "s/^$1=//p" "$INI"; }

# Settings > Time Zone, by its access keys: alt+s until the menu is seen
# open (the first press can come before the program has seen that it has
# the focus), then its item's key.
open_from_menu() {
    n=0
    until menu_open; do
        [ $n -ge 5 ] && fail "alt+s did not open the Settings menu"
        xdotool windowactivate --sync "$WID" 2>/dev/null
        xdotool key --window "$WID" alt+s
        poll 10 menu_open
        n=$((n + 1))
    done
    # The item's key as the keyboard gives it: the open menu holds the
    # keyboard, so the key reaches it wherever the focus is. A key sent to
    # the main window as an event of its own bypasses that hold, and beside
    # three CPU burners Qt dropped it in 10 of 25 runs (a real key: 0 of 14).
    xdotool key z
    poll 30 zone_dialog || fail "Settings > Time Zone did not show the zone dialog"
}

no_zone_dialog || fail "a zone dialog is shown after a start with a stored zone"
open_from_menu
first=$(zone_dialog)
xdotool windowactivate --sync "$first" 2>/dev/null
xdotool key --window "$first" Escape
poll 20 no_zone_dialog || fail "Escape did not hide the zone dialog"

open_from_menu
[ "$(zone_dialog)" = "$first" ] || fail "the second showing is window $(zone_dialog), not the kept $first"
# Down in the list chooses the entry after the one shown; the prompt shows
# none, so it is the first entry, zone 0.
xdotool windowactivate --sync "$first" 2>/dev/null
# The keys reach the program in order, and it handles each before the next:
# Return comes after the choice made by Down, with no wait between them.
xdotool key --window "$first" Down Return
poll 20 no_zone_dialog || fail "Return (O&K) did not hide the zone dialog"

close_by_wm "$WID"
poll 30 app_ended || fail "the program did not end when closed"
[ "$(ini_value TimeZone)" = "0" ] || fail "TimeZone is '$(ini_value TimeZone)', not the chosen 0"
echo "PASS"
