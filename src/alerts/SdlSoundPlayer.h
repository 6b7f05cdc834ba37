#pragma once

#include "platform/SoundPlayer.h"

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
// silence.
class SdlSoundPlayer final : public SoundPlayer {
public:
    void play(const QString& path) override;

    // How long the file plays, or nothing when play() would not play it.
    // Relative names are looked up in the current folder, as in play().
    static std::optional<std::chrono::microseconds> soundLength(const QString& path);
};

} // namespace lumetick
