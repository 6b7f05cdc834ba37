// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Timer.h"

#include <QObject>

#include <memory>

namespace lumetick {

class Clock;

// The hourly time-signal announcement at hh:16:59. The main tick arms one of
// two timers in that second: tmrWWV (250 ms) when the announcement sounds,
// tmrSilent (100 ms) when only the window flashes. tmrWWV stays armed after
// its alarm and acts only in the announcement's second; tmrSilent fires once.
// The main tick that switches tmrWWV on sounds the announcement itself, so
// that its first sound starts with the second; tmrWWV's ticks repeat it.
class Announcement : public QObject {
    Q_OBJECT
public:
    Announcement(const Clock& clock, TimerFactory& timers, QObject* parent = nullptr);
    ~Announcement() override;

    Timer& soundTimer() { return *soundTimer_; }
    Timer& silentTimer() { return *silentTimer_; }

    // The main tick's reading: arms the timer that carries out this second's
    // alarm, if it is the announcement's second.
    void check(int minute, int second, bool soundOn, bool silentOn);
    // The sound option's menu command also starts or stops tmrWWV.
    void setSoundTimerEnabled(bool on);

signals:
    // tmrWWV's tick in the announcement's second.
    void announcementDue();
    // tmrSilent's tick.
    void silentAlarmDue();

private:
    void soundTick();
    void silentTick();

    const Clock& clock_;
    std::unique_ptr<Timer> soundTimer_;
    std::unique_ptr<Timer> silentTimer_;
};

} // namespace lumetick
