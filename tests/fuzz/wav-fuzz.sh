#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the sound player's load-and-play path with libFuzzer: WAV files,
# which SDL decodes, and FLAC, Ogg Vorbis, Opus and MP3 files, which
# libsndfile decodes.
#
# Builds the fuzz target (SdlSoundPlayer.cpp with AddressSanitizer and
# UndefinedBehaviorSanitizer, by clang, apart from the main g++ build) and
# the seed maker into BUILD_DIR, writes the seed corpus (the project's own
# WAVs in every encoding, and its broken ones; short FLAC, Ogg Vorbis, Opus
# and MP3 files made by sox and ffmpeg, where they are installed; and the
# smallest of the freedesktop sound theme's Ogg files), then fuzzes for
# FUZZ_SECONDS seconds (30 unless set) on SDL's disk driver with no pacing.
#
# SDL, libsndfile and its decoders are the system's libraries, not
# instrumented: coverage guides the fuzzer through the player's own code
# only, AddressSanitizer sees the libraries' memory through the C library
# calls they make (malloc, memcpy), and wav.dict gives the mutations the
# formats' tags.
#
# Each input (at most 64 kB) must return within 5 s, no single allocation
# may pass 64 MB and the process may not pass 512 MB: a forged header
# claiming 2 GB must not get it.
# The corpus grows in BUILD_DIR/wav-corpus from run to run. A crash, hang or
# memory blow-up makes the script fail and keeps the input in
# BUILD_DIR/wav-crashes/; replay it with `BUILD_DIR/wav_fuzz FILE`
# (LSAN_OPTIONS=suppressions=tests/fuzz/lsan.supp leaves out the decoders'
# own leaks, as this script does).
#
# Usage: tests/fuzz/wav-fuzz.sh BUILD_DIR
#        FUZZ_SECONDS=3600 tests/fuzz/wav-fuzz.sh build/fuzz
set -eu

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
OUT=$(cd "$1" && pwd)
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
CXX=${FUZZ_CXX:-clang++-14}

command -v "$CXX" >/dev/null || { echo "wav-fuzz: $CXX is missing (scripts/install-deps installs it)" >&2; exit 1; }
QT_SDL=$(pkg-config --cflags --libs Qt6Core sdl2 sndfile libpulse)

# Rebuilds $1 from the sources that follow when any of them, a header they
# use or this script is newer than it.
build() {
    target=$1
    shift
    flags=$1
    shift
    # shellcheck disable=SC2086  # HEADERS is a list of words
    if [ -f "$target" ] && [ -z "$(find "$@" $HEADERS "$0" -newer "$target")" ]; then
        return 0
    fi
    echo "wav-fuzz: building $(basename "$target")"
    # shellcheck disable=SC2086  # the flags are lists of words
    "$CXX" -std=c++20 -g -O1 -fPIC -Wall -Wextra $flags -I"$ROOT/src" -I"$ROOT/tests/sound" \
        "$@" $QT_SDL -o "$target.new"
    mv "$target.new" "$target"
}

HEADERS="$ROOT/src/sound/SdlSoundPlayer.h $ROOT/src/sound/PulseOutputs.h $ROOT/src/sound/SoundPlayer.h \
 $ROOT/tests/sound/WavWriter.h $ROOT/tests/sound/SoundCases.h"
build "$OUT/wav_fuzz" "-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all" \
    "$ROOT/tests/fuzz/WavFuzzTarget.cpp" "$ROOT/src/sound/SdlSoundPlayer.cpp" "$ROOT/src/sound/PulseOutputs.cpp"
build "$OUT/wav_seeds" "" "$ROOT/tests/fuzz/WavSeeds.cpp" "$ROOT/tests/sound/WavWriter.cpp"

rm -rf "$OUT/wav-seeds" "$OUT/tmp"
"$OUT/wav_seeds" "$OUT/wav-seeds"
cp "$ROOT/assets/default.wav" "$OUT/wav-seeds/default.wav"
# A few hundredths of a second of a tone in each of the other formats, mono
# and stereo: the fuzzer mutates their headers and first frames.
if command -v sox >/dev/null; then
    for ch in 1 2; do
        sox -n -r 22050 -c $ch -b 16 "$OUT/wav-seeds/tone$ch.flac" synth 0.05 sine 440 vol 0.25
        sox -n -r 22050 -c $ch "$OUT/wav-seeds/tone$ch.ogg" synth 0.05 sine 440 vol 0.25
    done
fi
if command -v ffmpeg >/dev/null; then
    for ch in 1 2; do
        for codec in libopus:opus libmp3lame:mp3; do
            ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=0.05" \
                -ac $ch -c:a "${codec%%:*}" "$OUT/wav-seeds/tone$ch.${codec##*:}"
        done
    done
fi
for f in bell.oga dialog-information.oga; do
    [ ! -f "/usr/share/sounds/freedesktop/stereo/$f" ] || cp "/usr/share/sounds/freedesktop/stereo/$f" "$OUT/wav-seeds/"
done
mkdir -p "$OUT/wav-corpus" "$OUT/wav-crashes" "$OUT/tmp"
# The target makes its own folder inside this one and removes it when it
# exits; a crash skips that, so this script removes whatever is left.
trap 'rm -rf "$OUT/tmp"' EXIT
trap 'exit 130' INT TERM

log="$OUT/wav-fuzz.log"
echo "wav-fuzz: fuzzing for $FUZZ_SECONDS s; log in $log"
set +e
{
    TMPDIR="$OUT/tmp" LSAN_OPTIONS="suppressions=$ROOT/tests/fuzz/lsan.supp" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 \
        "$OUT/wav_fuzz" -max_total_time="$FUZZ_SECONDS" -timeout=5 -rss_limit_mb=512 -malloc_limit_mb=64 -max_len=65536 \
        -dict="$ROOT/tests/fuzz/wav.dict" -artifact_prefix="$OUT/wav-crashes/" -print_final_stats=1 \
        "$OUT/wav-corpus" "$OUT/wav-seeds" 2>&1
    echo $? >"$OUT/wav-fuzz.status"
} | tee "$log" | grep --line-buffered -v -E '^#[0-9]+.*(NEW|REDUCE) '
set -e
status=$(cat "$OUT/wav-fuzz.status")
rm -f "$OUT/wav-fuzz.status"

if [ "$status" -ne 0 ]; then
    echo "wav-fuzz: FAILED (exit $status); the input that failed is kept:" >&2
    sed -n 's/.*Test unit written to //p' "$log" >&2
    exit 1
fi
echo "wav-fuzz: no crash, hang or memory blow-up; corpus $(find "$OUT/wav-corpus" -type f | wc -l) files"
