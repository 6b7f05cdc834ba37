// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SoundPlayer.h"

#include <chrono>
#include <optional>

namespace lumetick {

// Plays WAV files through SDL2 on the default audio device. play() blocks
// until the sound has been heard to its end: the program has one thread and
// its callers rely on the caption they set staying up for the whole sound.
//
// SDL's audio subsystem is started at the first sound that can be played, so
// a program that never sounds never loads it, and is then kept for the life
// of the process. A file that cannot be played (missing, empty, not a WAV,
// truncated, or a header that claims more data than the file holds), an empty
// path, or a machine without an audio device make play() return at once in
// silence. So do a file larger than kMaxFileBytes and a sound whose rate is
// below kMinRateHz, with one line on standard error that says why (once for
// each file).
//
// The sound reaches the device in pieces of a fraction of a second, and
// play() asks `keepPlaying` at every look at the device (every few
// milliseconds): when it answers false the device falls silent and is closed
// at once, and play() returns.
class SdlSoundPlayer final : public SoundPlayer {
public:
    // About three minutes of CD-quality stereo.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr int kMinRateHz = 10;

    using SoundPlayer::play;
    void play(const QString& path, const std::function<bool()>& keepPlaying) override;

    // How long the file plays, or nothing when play() would not play it.
    // Relative names are looked up in the current folder, as in play().
    static std::optional<std::chrono::microseconds> soundLength(const QString& path);
};

} // namespace lumetick
