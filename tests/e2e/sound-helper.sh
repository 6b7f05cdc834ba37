#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The sound helper of the real program. The program's own process never maps
# SDL or the sound server's client library, before or after a sound. At
# hh:16:59, with the announcement's sound on and a private PulseAudio
# server, the program starts its helper (lumetick-sound), the server plays
# the stream "Time-signal announcement", and a few seconds after the sound
# no child of the program remains and the program has no more threads than
# before it. A copy of the program without its helper still shows the alarm
# (the silent flash; its caption is up for too short a moment to be seen
# from outside) and says once on standard error why it is silent.
. "$(dirname "$0")/lib.sh"
BIN=$1
command -v pulseaudio >/dev/null || { echo "SKIPPED: pulseaudio is not installed"; exit 0; }
command -v pactl >/dev/null || { echo "SKIPPED: pactl (pulseaudio-utils) is not installed"; exit 0; }

threads() { ls "/proc/$APP_PID/task" | wc -l; }
mapped() { grep -q "$1" "/proc/$APP_PID/maps"; }
not_mapped() { ! grep -q "$1" "/proc/$APP_PID/maps"; }
children() { ps -o pid= --ppid "$APP_PID" | grep -c .; }
has_child() { [ "$(children)" -gt 0 ]; }
no_audio_mapped() { not_mapped libSDL2 && not_mapped libpulse; }

# The program with its helper: heard through a private server.
new_config
PULSE_DIR=$(mktemp -d)
mkdir -p "$PULSE_DIR/run" "$PULSE_DIR/state" "$PULSE_DIR/home"
trap 'cleanup; kill "$PULSE_PID" 2>/dev/null; rm -rf "$PULSE_DIR"' EXIT
PULSE_RUNTIME_PATH="$PULSE_DIR/run" PULSE_STATE_PATH="$PULSE_DIR/state" HOME="$PULSE_DIR/home" \
    pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$PULSE_DIR/native" \
    -L "module-null-sink sink_name=lumetick_e2e rate=44100 channels=2 format=s16le norewinds=1" \
    >"$PULSE_DIR/server.log" 2>&1 &
PULSE_PID=$!
export PULSE_SERVER="unix:$PULSE_DIR/native"
server_up() { pactl info; }
poll 30 server_up || fail "the private PulseAudio server did not start: $(cat "$PULSE_DIR/server.log")"

SOUND="$E2E_TMP/three seconds.wav"
write_wav "$SOUND" 8000 3
printf '[Options]\nTimeZone=13\nmnuItemID=False\nmnuItemWWV=True\nmnuItemSilent=False\nmnuItemNotify=False\nWWVAlarm=%s\n' \
    "$SOUND" >"$INI"
# The sound is warmed up two seconds ahead of 10:16:59: from 10:16:43 the
# start has twelve seconds before it, also on a busy machine.
launched=$(now_ms)
FAKE_TIME='2026-12-12 10:16:43' start_app "$BIN"
# Nothing of the sound before it is due: nothing shows that a load will not
# come later in the start, so the program is watched for a while once its
# window is up.
audio_at_start() { ! no_audio_mapped || has_child; }
observe_for 2 audio_at_start ||
    fail "at start the program maps SDL or libpulse or has a child: $(grep -i -E 'sdl|pulse' "/proc/$APP_PID/maps" | head -n 3) $(ps -f --ppid "$APP_PID")"
# The program's clock started after the launch: it read 10:16:55 at most.
[ $(($(now_ms) - launched)) -lt 12000 ] || fail "the start took too long to watch it before the sound's warm-up"
before=$(threads)

poll 60 has_child || fail "the sound helper was not started by 10:17: $(cat "$E2E_TMP/app.log")"
helper=$(ps -o pid= --ppid "$APP_PID" | head -n 1 | tr -d ' ')
helper_exe=$(readlink "/proc/$helper/exe")
case $helper_exe in */libexec/lumetick/lumetick-sound) ;; *) fail "the program's child is $helper_exe, not its sound helper" ;; esac
playing() { pactl list sink-inputs | grep -q 'media.name = "Time-signal announcement"'; }
poll 30 playing || fail "the server never played the announcement's stream: $(pactl list sink-inputs) $(cat "$E2E_TMP/app.log")"
no_audio_mapped || fail "SDL or libpulse is mapped in the program during the sound: $(grep -i -E 'sdl|pulse' "/proc/$APP_PID/maps" | head -n 3)"
settled() { [ "$(children)" -eq 0 ] && [ "$(threads)" -le "$before" ] && no_audio_mapped; }
poll 30 settled || fail "after the sound: $(children) children, $(threads) threads against $before before it; mapped: $(grep -o -E 'libSDL2[^ ]*|libpulse[^ ]*' "/proc/$APP_PID/maps" | sort -u | tr '\n' ' ')"
[ ! -e "/proc/$helper" ] || fail "the sound helper $helper still exists after the sound"
grep -q 'lumetick: no sound' "$E2E_TMP/app.log" && fail "the program says it has no sound: $(cat "$E2E_TMP/app.log")"
kill "$APP_PID"
poll 30 app_ended || fail "the program did not end after the sound"
wait "$APP_PID" 2>/dev/null
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status after a sound: $(cat "$E2E_TMP/app.log")"
APP_PID=
rm -rf "$E2E_TMP"

# A copy of the program alone in a folder, with its sound file but no helper.
new_config
trap 'cleanup; kill "$PULSE_PID" 2>/dev/null; rm -rf "$PULSE_DIR"' EXIT
mkdir "$E2E_TMP/bare"
cp "$BIN" "$E2E_TMP/bare/lumetick"
cp "$(dirname "$BIN")/default.wav" "$E2E_TMP/bare/"
printf '[Options]\nTimeZone=13\nmnuItemID=False\nmnuItemWWV=True\nmnuItemSilent=True\nmnuItemNotify=False\n' >"$INI"
# Twelve seconds for the start and the watch on the titles before the flash.
launched=$(now_ms)
FAKE_TIME='2026-12-12 10:16:47' start_app "$E2E_TMP/bare/lumetick"
spy_titles
in_time "$launched" 12000 10:16:59
flashed() { grep -q '"10:16 Zulu"' "$E2E_TMP/titles"; }
poll 60 flashed || fail "no flash by 10:17: $(cat "$E2E_TMP/titles") $(cat "$E2E_TMP/app.log")"
stop_spy
told=$(grep -c '^lumetick: no sound: cannot start .*/libexec/lumetick/lumetick-sound: ' "$E2E_TMP/app.log")
[ "$told" -eq 1 ] || fail "expected one line about the missing helper, found $told: $(cat "$E2E_TMP/app.log")"
kill -0 "$APP_PID" || fail "the program without its helper ended"
echo "PASS"
