// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ZoneClock.h"

#include "core/Clock.h"
#include "core/UtcClock.h"

namespace lumetick {

ZoneClock::ZoneClock(const Clock& clock, TimerFactory& timers, QObject* parent)
    : QObject(parent), clock_(clock), timer_(timers.create(500)) {
    timer_->setHandler([this] { tick(); });
}

ZoneClock::~ZoneClock() = default;

std::optional<ZoneIndex> ZoneClock::zone() const { return selectedZone(timeZoneText_); }

void ZoneClock::restore(const QString& storedText) {
    timeZoneText_ = storedText;
    run(zone());
    emit zoneChanged();
}

void ZoneClock::select(ZoneIndex k) {
    // An index out of range changes nothing and emits no signal.
    if (k < 0 || k >= kZoneCount)
        return;
    timeZoneText_ = QString::number(k);
    run(k);
    emit zoneChanged();
}

void ZoneClock::run(std::optional<ZoneIndex> zone) {
    if (!zone) {
        timer_->setEnabled(false);
        running_.reset();
        return;
    }
    // Another zone's updates stop and this zone's start from now.
    if (running_ != zone)
        timer_->setEnabled(false);
    running_ = zone;
    timer_->setEnabled(true);
}

void ZoneClock::tick() {
    if (!running_)
        return;
    const QString text = utcClockText(clock_.now().time(), ZoneTable[*running_]);
    // Ticks within one minute give the same text, for example at 9:07:10 and 9:07:10.5, so they
    // emit nothing.
    if (text == utcText_)
        return;
    utcText_ = text;
    emit utcTextChanged(text);
}

} // namespace lumetick
