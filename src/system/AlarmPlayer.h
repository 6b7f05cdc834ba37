// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundOutput.h"

#include <QList>
#include <QObject>
#include <QString>

namespace lumetick {

// The program's sounds, played beside the event loop: play() starts a sound
// and returns at once, and finished() follows once for every play(), when
// the sound has been played to its end, was stopped, or could not be played
// (then `problem` says why: "no audio device could be opened: ..."). A
// sound that cannot even start may report so before play() returns. The
// program goes on with everything else meanwhile; what must wait for the
// sound is for the caller to hold.
class AlarmPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays `path` (a relative name is looked up in the current folder).
    // Not called while a sound plays.
    virtual void play(const QString& path) = 0;
    // Ends the sound being played at once; finished() follows with no
    // problem. Nothing when no sound plays.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // The name under which the desktop's mixer lists the sounds that follow
    // ("ID reminder"). A player without a mixer ignores it.
    virtual void setStreamName(const QString& name) { (void)name; }

    // Where the sounds that follow play (an output's stable name, empty for
    // the system's default) and how loud (percent of full scale, applied to
    // the samples). A chosen output that is not there when a sound plays is
    // said once, and the sound plays on the default output.
    virtual void setOutput(const QString& device, int volumePercent) {
        (void)device;
        (void)volumePercent;
    }
    // Asks the sound server for its outputs; devicesListed() follows once,
    // from the event loop or before this returns, with none when there is
    // no server or it does not answer in time.
    virtual void listDevices() { emit devicesListed({}); }

    // Warms the player up for a play() of `path` that is due in a moment:
    // whatever that play would have to load and start first is made ready
    // now, so that the sound starts at once. A later play() of the same path
    // uses the warm state; a prepare() of another path replaces it.
    virtual void prepare(const QString& path) { (void)path; }
    // Undoes a prepare() that no play() used: nothing of the warm-up stays
    // loaded or running.
    virtual void release() {}
    // Sends the play() of `path` that the caller will make in `dueInMs` ahead
    // of it, after a prepare() of that path, so that its first sample is
    // heard exactly then rather than when the call comes. The play() of
    // that path near that moment takes it over and starts nothing more.
    // A play() of another path, or far from that moment, a prepare() of
    // another path and a release() let it go unheard, and such a play()
    // plays at once. A player that cannot send a play ahead ignores it.
    virtual void playAhead(const QString& path, qint64 dueInMs) {
        (void)path;
        (void)dueInMs;
    }

signals:
    void finished(const QString& problem);
    void devicesListed(const QList<lumetick::SoundDevice>& devices);
};

} // namespace lumetick
