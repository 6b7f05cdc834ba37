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

    // The name under which the desktop's mixer lists the sounds that follow
    // ("ID reminder"). A player without a mixer ignores it.
    virtual void setStreamName(const QString& name) { (void)name; }
    // Why the last play() was not heard ("no audio device could be opened:
    // ..."), or empty when it was played, was stopped, or the player cannot
    // tell.
    virtual QString lastProblem() const { return {}; }

    // Warms the player up for a play() of `path` that is due in a moment:
    // whatever that play would have to load and start first is made ready
    // now, so that the sound starts at once. A player with nothing to warm
    // up ignores it. A later play() of the same path uses the warm state; a
    // prepare() of another path replaces it.
    virtual void prepare(const QString& path) { (void)path; }
    // Undoes a prepare() that no play() used: nothing of the warm-up stays
    // loaded or running.
    virtual void release() {}
};

} // namespace lumetick
