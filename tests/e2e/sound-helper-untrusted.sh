#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A sound helper that cannot be trusted, in a copy of the program's folder
# layout: it starts three children of its own, and answers a play by saying
# that it is playing, for ever.
# - The announcement's one-second sound is over once the file's length and
#   the answer's time have passed: the title comes back, standard error says
#   why, and the helper and its children are gone.
# - SIGTERM during such a sound: the program ends with status 0 and leaves
#   neither the helper nor its children behind.
. "$(dirname "$0")/lib.sh"
BIN=$1
export TZ=UTC

# The program's folder and the helper's, as the build lays them out.
program_dir=$(cd "$(dirname "$BIN")" && pwd)
helper_real=$(ls "$program_dir"/../../libexec/lumetick/lumetick-sound 2>/dev/null) ||
    fail "the built helper is not where the program looks for it"

# copy_program: the program in $E2E_TMP/tree, and the untrusting helper where it looks.
copy_program() {
    mkdir -p "$E2E_TMP/tree/lib/lumetick" "$E2E_TMP/tree/libexec/lumetick"
    cp "$BIN" "$E2E_TMP/tree/lib/lumetick/lumetick"
    cp "$program_dir/default.wav" "$E2E_TMP/tree/lib/lumetick/"
    cat >"$E2E_TMP/tree/libexec/lumetick/lumetick-sound" <<'HELPER'
#!/bin/sh
for i in 1 2 3; do
    sleep 600 </dev/null >/dev/null 2>&1 &
    echo "$!" >>"$UNTRUSTED_HELPER_LOG"
done
echo "$$" >>"$UNTRUSTED_HELPER_LOG"
while read -r line; do
    case $line in
        play*) while :; do echo playing; sleep 0.25; done ;;
    esac
done
HELPER
    chmod +x "$E2E_TMP/tree/libexec/lumetick/lumetick-sound"
    export UNTRUSTED_HELPER_LOG="$E2E_TMP/helper-pids"
    : >"$UNTRUSTED_HELPER_LOG"
}
# Every process the helpers logged is gone (a zombie counts as gone).
all_gone() {
    while read -r p; do
        [ -n "$p" ] || continue
        state=$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null) || continue
        [ "$state" = Z ] || return 1
    done <"$UNTRUSTED_HELPER_LOG"
    return 0
}
helper_started() { [ "$(grep -c . "$UNTRUSTED_HELPER_LOG")" -ge 4 ]; }
SOUND="$E2E_TMP/one second.wav"

# --- The sound is bounded by its file's length.
new_config
copy_program
write_wav "$SOUND" 8000 1
printf '[Options]\nTimeZone=13\nmnuItemID=False\nmnuItemWWV=True\nmnuItemSilent=False\nmnuItemNotify=False\nWWVAlarm=%s\n' \
    "$SOUND" >"$INI"
FAKE_TIME='2026-12-12 10:16:45' start_app "$E2E_TMP/tree/lib/lumetick/lumetick"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
announced() { grep -q '"WWV Announcement"' "$E2E_TMP/titles"; }
poll 40 announced || { kill $spy; fail "no announcement at 10:16:59: $(cat "$E2E_TMP/titles") $(cat "$E2E_TMP/app.log")"; }
kill $spy
poll 20 helper_started || fail "the untrusting helper was not started: $(cat "$E2E_TMP/app.log")"
# One second of sound and ten for the helper's answer, with room to spare.
poll 40 title_is "$WID" "Lumetick" ||
    fail "the sound was never over: the title is '$(title "$WID")' $(cat "$E2E_TMP/app.log")"
grep -q "^lumetick: no sound: the sound helper .* was still playing" "$E2E_TMP/app.log" ||
    fail "standard error does not say why the sound was ended: $(cat "$E2E_TMP/app.log")"
poll 20 all_gone || fail "after the sound, the helper or its children still run: $(ps -o pid=,args= -p "$(tr '\n' ',' <"$UNTRUSTED_HELPER_LOG" | sed 's/,$//')")"
kill "$APP_PID"
poll 20 app_ended || fail "the program did not end"
APP_PID=
cleanup

# --- The program ends during such a sound.
new_config
copy_program
write_wav "$SOUND" 8000 1
printf '[Options]\nTimeZone=13\nmnuItemID=False\nmnuItemWWV=True\nmnuItemSilent=False\nmnuItemNotify=False\nWWVAlarm=%s\n' \
    "$SOUND" >"$INI"
FAKE_TIME='2026-12-12 10:16:45' start_app "$E2E_TMP/tree/lib/lumetick/lumetick"
xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
spy=$!
poll 40 announced || { kill $spy; fail "no announcement at 10:16:59 (second run): $(cat "$E2E_TMP/titles")"; }
kill $spy
poll 20 helper_started || fail "the untrusting helper was not started (second run)"
kill "$APP_PID"
poll 20 app_ended || fail "SIGTERM did not end the program during the helper's sound"
wait "$APP_PID" 2>/dev/null
status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$E2E_TMP/app.log")"
poll 20 all_gone || fail "after the program ended, the helper or its children still run: $(ps -o pid=,args= -p "$(tr '\n' ',' <"$UNTRUSTED_HELPER_LOG" | sed 's/,$//')")"
echo "PASS"
