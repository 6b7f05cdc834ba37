#pragma once

#include <QString>

namespace lumetick {

class SoundPlayer;

// Plays the alarm sound named by `path` (the text of IDAlarm or WWVAlarm as
// it is, a relative name looked up in the current folder) and returns when it
// has ended or failed to play. Nothing is reported back: a sound that cannot
// be played never stops the caller's sequence.
void PlayAlarmSound(SoundPlayer& player, const QString& path);

} // namespace lumetick
