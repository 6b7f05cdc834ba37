// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Announcement.h"

#include "model/AlarmRules.h"
#include "system/Clock.h"

namespace lumetick {

Announcement::Announcement(const Clock& clock, TimerFactory& timers, QObject* parent)
    : QObject(parent), clock_(clock), soundTimer_(timers.create(250)), silentTimer_(timers.create(100)) {
    soundTimer_->setHandler([this] { soundTick(); });
    silentTimer_->setHandler([this] { silentTick(); });
    // tmrWWV stays on for the rest of the run, but acts only in hh:16:59.
    soundTimer_->setWakeHint(nextWwvMomentMs);
}

Announcement::~Announcement() = default;

void Announcement::check(int minute, int second, bool soundOn, bool silentOn) {
    switch (wwvTrigger(minute, second, soundOn, silentOn)) {
    case WwvTrigger::EnableWwvTimer:
        // The first sound of the second comes at its start, from this tick:
        // tmrWWV, switched on only now, would first tick an interval later.
        // Once it runs, its own tick at the second's start plays it.
        if (!soundTimer_->isEnabled()) {
            soundTimer_->setEnabled(true);
            emit announcementDue();
        }
        break;
    case WwvTrigger::EnableSilentTimer: silentTimer_->setEnabled(true); break;
    case WwvTrigger::Nothing: break;
    }
}

void Announcement::setSoundTimerEnabled(bool on) { soundTimer_->setEnabled(on); }

void Announcement::soundTick() {
    const int minute = clock_.now().time().minute();
    const int second = clock_.now().time().second();
    if (isWwvMoment(minute, second))
        emit announcementDue();
}

void Announcement::silentTick() {
    emit silentAlarmDue();
    silentTimer_->setEnabled(false);
}

} // namespace lumetick
