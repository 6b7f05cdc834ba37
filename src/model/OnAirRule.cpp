// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/OnAirRule.h"

namespace lumetick {

OnAirRule::Action OnAirRule::transmitting(bool on, qint64 nowMs, bool reminderRunning) {
    const bool began = on && !transmitting_;
    // A transmission, and the moment one ends, reset the quiet spell; a
    // repeated "not transmitting" does not.
    if (on || transmitting_)
        quietSinceMs_ = nowMs;
    transmitting_ = on;
    return began && !reminderRunning ? Action::StartReminder : Action::None;
}

void OnAirRule::answering(bool on, qint64 nowMs) {
    if (on == answering_)
        return;
    answering_ = on;
    // What the transmitter did while the source was away is unknown: the
    // quiet spell starts when it answers again.
    quietSinceMs_ = nowMs;
    if (!on)
        transmitting_ = false;
}

void OnAirRule::reminderChanged(bool running, qint64 nowMs) {
    if (running && !transmitting_)
        quietSinceMs_ = nowMs;
}

std::optional<qint64> OnAirRule::stopDueMs(bool reminderRunning) const {
    if (!reminderRunning || transmitting_ || !answering_)
        return std::nullopt;
    return quietSinceMs_ + idleMs_;
}

OnAirRule::Action OnAirRule::check(qint64 nowMs, bool reminderRunning) {
    const auto due = stopDueMs(reminderRunning);
    return due && nowMs >= *due ? Action::StopReminder : Action::None;
}

} // namespace lumetick
