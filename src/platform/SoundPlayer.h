#pragma once

#include <QString>

namespace lumetick {

// Plays a WAV file and returns only when it has been played to its end.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path) = 0;
};

} // namespace lumetick
