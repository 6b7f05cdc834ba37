#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Settings the program cannot replace, run by an ordinary user:
# - a settings file of root's in the user's own folder (left by one run
#   with sudo) is replaced by the user's own, the change kept;
# - a read-only settings folder with a file the user may write: the file is
#   written in place;
# - neither the folder nor the file writable: a close by the operator shows
#   a box that says what was not saved and where, and the program ends when
#   it is closed; a close by SIGTERM says it on standard error only and ends
#   at once.
# Root writes past any file mode, so the program runs as the user "nobody"
# (setpriv, from util-linux), with its folders handed to that user; the
# private X server of with-x11 takes connections from any local user.
. "$(dirname "$0")/lib.sh"
BIN=$1
[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: needs root to run the program as another user"; exit 0; }
new_config
chmod 755 "$E2E_TMP"
FOLDER=$(dirname "$INI")
chown -R nobody:nogroup "$E2E_TMP/config" "$XDG_RUNTIME_DIR"
export HOME="$E2E_TMP/config"
# A command, not a function: setpriv then becomes the program itself (through
# env, which sets the program's clock), and APP_PID is the program's.
AS_USER="setpriv --reuid=nobody --regid=nogroup --clear-groups"

# Sets the file and folder up: OWNER:MODE of each.
prepare() {
    chmod 755 "$FOLDER"
    rm -f "$INI"
    printf '[Options]\nTimeZone=7\n' >"$INI"
    chown "$1" "$INI"; chmod "$2" "$INI"
    chown "$3" "$FOLDER"; chmod "$4" "$FOLDER"
}

# Starts the program as the user and unticks "Sound ID Reminder": F5 starts
# the reminder (the title counts down) once the window has the keyboard,
# then F3 unticks it and F5 stops the reminder again: the title back to
# "Lumetick" shows that F3 was handled.
start_and_untick() {
    RUN_AS=$AS_USER start_app "$BIN"
    untick_id_sound "$1"
}

ended_with_zero() {
    poll 20 app_ended || fail "$1: the program did not end"
    wait "$APP_PID"
    status=$?
    APP_PID=
    [ $status -eq 0 ] || fail "$1: the program ended with status $status: $(cat "$E2E_TMP/app.log")"
}

for setup in "root:root 644 nobody:nogroup 755 root's file in the user's folder" \
             "nobody:nogroup 644 nobody:nogroup 555 a read-only folder"; do
    set -- $setup
    what=$(echo "$setup" | cut -d' ' -f5-)
    prepare "$1" "$2" "$3" "$4"
    start_and_untick "$what"
    close_by_wm "$WID"
    ended_with_zero "$what"
    grep -q '^mnuItemID=False$' "$INI" && grep -q '^TimeZone=7$' "$INI" ||
        fail "$what: the change was not saved: $(cat "$INI"); said: $(cat "$E2E_TMP/app.log")"
    grep -q "cannot save" "$E2E_TMP/app.log" && fail "$what: the program complained: $(cat "$E2E_TMP/app.log")"
    [ "$(stat -c %U "$INI")" = nobody ] || fail "$what: the file is not the user's: $(ls -l "$INI")"
done

# Neither the folder nor the file may be written.
what="root's file in root's folder"
prepare root:root 644 root:root 755
start_and_untick "$what"
close_by_wm "$WID"
# The box: a visible window titled "Lumetick" other than the main window,
# which has gone; the program waits for it.
box_window() { xdotool search --onlyvisible --name '^Lumetick$' 2>/dev/null | grep -vx "$WID" | head -n 1 | grep .; }
poll 20 box_window || fail "$what: no box after the close: $(cat "$E2E_TMP/app.log")"
BOX=$(box_window)
app_ended && fail "$what: the program ended before the box was read"
grep -q "^Lumetick: cannot save the settings to $INI: neither the folder $FOLDER nor the file can be written" \
    "$E2E_TMP/app.log" || fail "$what: not said on standard error: $(cat "$E2E_TMP/app.log")"
grep -q '^mnuItemID' "$INI" && fail "$what: the file changed: $(cat "$INI")"
# Return takes the box's button.
for i in 1 2 3 4 5; do
    xdotool windowactivate --sync "$BOX" 2>/dev/null
    xdotool key --window "$BOX" Return 2>/dev/null
    poll 4 app_ended && break
done
ended_with_zero "$what: after the box"

# The same at a SIGTERM: said on standard error, no box, and the end at once.
prepare root:root 644 root:root 755
RUN_AS=$AS_USER start_app "$BIN"
kill -s TERM "$APP_PID"
ended_with_zero "$what, SIGTERM"
grep -q "^Lumetick: cannot save the settings to $INI" "$E2E_TMP/app.log" ||
    fail "$what, SIGTERM: not said on standard error: $(cat "$E2E_TMP/app.log")"
chown -R root:root "$E2E_TMP"
echo "PASS"
