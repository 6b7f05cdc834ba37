// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Timer.h"
#include "model/ZoneTable.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace lumetick {

class Clock;

// The UTC clock: the zone the operator chose from the zone table and the
// UTC text computed from the local clock and that zone's offset. The stored
// `TimeZone` text is kept as it was read until a zone is chosen, so an odd
// stored text (" 8") is written back unchanged.
//
// One zone timer (500 ms) updates the text while a zone is selected. It
// behaves as if each zone had a timer of its own: choosing another zone
// starts the timer afresh, choosing the running zone again keeps its phase.
//
// Following the system zone, the text comes from the clock's own UTC time
// instead, whatever zone is chosen: right through daylight saving and for
// offsets the table lacks. The zone timer then runs whether or not a zone is
// chosen; the chosen zone is kept for when the operator stops following.
class ZoneClock : public QObject {
    Q_OBJECT
public:
    ZoneClock(const Clock& clock, TimerFactory& timers, QObject* parent = nullptr);
    ~ZoneClock() override;

    // The `TimeZone` text: empty, the stored text, or the chosen zone's index.
    QString timeZoneText() const { return timeZoneText_; }
    // The zone the text selects, if any.
    std::optional<ZoneIndex> zone() const;
    // The UTC clock text ("9:07"); empty until the first update after a zone
    // was selected.
    QString utcText() const { return utcText_; }
    Timer& timer() { return *timer_; }

    // Start-up: takes the stored text and starts the updates of the zone it
    // selects, if any.
    void restore(const QString& storedText);
    // The operator's choice of zone k (0 to 28).
    void select(ZoneIndex k);

    // Whether the UTC clock follows the system zone. Switching it on or off
    // updates the text at once.
    bool followsSystemZone() const { return follow_; }
    void setFollowSystemZone(bool on);
    // The zone the clock reads its time in, for the operator
    // (systemZoneText of the clock's reading now).
    QString systemZoneText() const;

signals:
    void zoneChanged();
    void followSystemZoneChanged(bool on);
    void utcTextChanged(const QString& text);

private:
    void run(std::optional<ZoneIndex> zone);
    void tick();
    void show(const QString& text);

    const Clock& clock_;
    std::unique_ptr<Timer> timer_;
    QString timeZoneText_;
    std::optional<ZoneIndex> running_;
    bool follow_ = false;
    QString utcText_;
};

} // namespace lumetick
