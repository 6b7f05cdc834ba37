// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ZoneClock.h"

#include "system/Clock.h"
#include "model/UtcClock.h"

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
    if (k < 0 || k >= kZoneCount)
        return;
    timeZoneText_ = QString::number(k);
    run(k);
    emit zoneChanged();
}

void ZoneClock::setFollowSystemZone(bool on) {
    if (on == follow_)
        return;
    follow_ = on;
    if (on) {
        // A running zone timer keeps its phase.
        timer_->setEnabled(true);
        tick();
    } else if (running_) {
        tick();
    } else {
        // No zone chosen: the UTC clock has nothing to show.
        timer_->setEnabled(false);
        show(QString());
    }
    emit followSystemZoneChanged(on);
}

QString ZoneClock::systemZoneText() const { return lumetick::systemZoneText(clock_.now()); }

void ZoneClock::run(std::optional<ZoneIndex> zone) {
    if (!zone) {
        if (!follow_)
            timer_->setEnabled(false);
        running_.reset();
        return;
    }
    // Another zone's updates stop and this zone's start from now; while the
    // system zone is followed, the timer keeps its phase.
    if (running_ != zone && !follow_)
        timer_->setEnabled(false);
    running_ = zone;
    timer_->setEnabled(true);
}

void ZoneClock::tick() {
    if (follow_)
        show(utcClockText(clock_.now()));
    else if (running_)
        show(utcClockText(clock_.now().time(), ZoneTable[*running_]));
}

void ZoneClock::show(const QString& text) {
    if (text == utcText_)
        return;
    utcText_ = text;
    emit utcTextChanged(text);
}

} // namespace lumetick
