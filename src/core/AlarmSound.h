// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace lumetick {

class SoundPlayer;

// Plays the alarm sound named by `path` (the text of IDAlarm or WWVAlarm as
// it is, a relative name looked up in the current folder) and returns when it
// has ended or failed to play. Nothing is reported back: a sound that cannot
// be played never stops the caller's sequence.
//
// The sound holds the caller, and no timer of the program (QtTimer) fires
// and no user input is handled until it is over: a timer that fell due fires
// once afterwards, and keys and clicks follow in the order they came. Other
// events go on being handled meanwhile, so the window stays painted and a
// request to end the program (a signal, the end of the session, the close
// box, the shortcut of an action let through below) gets in at once.
void playAlarmSound(SoundPlayer& player, const QString& path);

// True while playAlarmSound is playing.
bool alarmSoundPlaying();

// While a sound plays: stops it at once, keeps any other sound from
// starting, and runs `then` once control is back in the event loop (after
// the handler that played the sound has returned); answers true. With no
// sound playing it does nothing and answers false. Only the first request
// during a sound is kept.
bool stopAlarmSoundThen(std::function<void()> then);

// True from a stopAlarmSoundThen until its `then` has run.
bool alarmSoundStopping();

// The shortcut of `action` (QEvent::Shortcut) reaches it during a sound
// instead of waiting for the end, so that the action can end the program.
void letShortcutThroughDuringSound(QObject* action);

} // namespace lumetick
