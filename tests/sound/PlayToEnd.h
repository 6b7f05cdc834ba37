// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process player as the program drives it: from an event loop, here one
// of the test's own, since the tests have no program around the player.

#include "system/ProcessSoundPlayer.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace lumetick::soundtest {

// Runs the event loop until every helper of `player` has been reaped.
inline void settle(ProcessSoundPlayer& player) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!player.helpersRunning())
            loop.quit();
    });
    look.start(5);
    if (player.helpersRunning())
        loop.exec();
}

// Plays `path` until finished() comes, asking `keepPlaying` every few
// milliseconds meanwhile (a false answer stops the sound, as the program's
// end does), then waits until the helper is reaped.
inline void play(ProcessSoundPlayer& player, const QString& path,
                 const std::function<bool()>& keepPlaying = [] { return true; }) {
    bool over = false;
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(&player, &AlarmPlayer::finished, &loop, [&] {
        over = true;
        loop.quit();
    });
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (!over && player.isPlaying() && !keepPlaying())
            player.stop();
    });
    look.start(2);
    player.play(path);
    if (!over)
        loop.exec();
    QObject::disconnect(done);
    settle(player);
}

} // namespace lumetick::soundtest
