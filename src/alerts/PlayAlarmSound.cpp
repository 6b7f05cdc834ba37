/*
 * Hands the alarm sound's path unchanged to the given player.
 */
#include "alerts/PlayAlarmSound.h"

#include "platform/SoundPlayer.h"

namespace lumetick {

void PlayAlarmSound(SoundPlayer& player, const QString& path) { player.play(path); }

} // namespace lumetick
