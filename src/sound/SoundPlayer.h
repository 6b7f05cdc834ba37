// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QSet>
#include <QString>

#include <cstdio>
#include <functional>

namespace lumetick {

// Where a player says why a file is not heard: one line on standard error,
// once for each file and cause ("missing", "format", "device"...), not at
// every alarm that asks for it. Whoever keeps the log keeps what was told:
// the program keeps one for the whole run and tells it what its sound
// helper answers, while the player itself comes and goes with the helper's
// process. Defined here in full, so that the helper needs nothing of the
// program's code to use it.
class SoundProblemLog {
public:
    virtual ~SoundProblemLog() = default;
    virtual void tell(const QString& path, const char* cause, const QString& why) {
        const QString key = path + QLatin1Char('\n') + QLatin1String(cause);
        if (why.isEmpty() || told_.contains(key))
            return;
        told_.insert(key);
        std::fprintf(stderr, "lumetick: not playing \"%s\": %s\n", QFile::encodeName(path).constData(),
                     why.toLocal8Bit().constData());
        std::fflush(stderr);
    }

private:
    QSet<QString> told_;
};

// The sound helper's player (see AlarmPlayer for the program's side): plays
// a WAV file and returns only when it has been played to its end, or as soon
// as `keepPlaying` answers false. The player asks `keepPlaying`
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
    // The log that hears why a file is not played from now on; a player
    // that tells nothing ignores it. The log must outlive the player.
    virtual void setProblemLog(SoundProblemLog& log) { (void)log; }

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
