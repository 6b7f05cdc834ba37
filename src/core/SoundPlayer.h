// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace lumetick {

// Plays a WAV file and returns only when it has been played to its end, or
// as soon as `keepPlaying` answers false. The player asks `keepPlaying`
// every few milliseconds while the sound plays; that is also the moment in
// which the caller may look at the rest of the program (an end request).
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path, const std::function<bool()>& keepPlaying) = 0;
    void play(const QString& path) {
        play(path, [] { return true; });
    }
};

} // namespace lumetick
