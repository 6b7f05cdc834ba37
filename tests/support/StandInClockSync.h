// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/ClockSync.h"

namespace lumetick::test {

// The kernel's clock state as a test sets it, counting the reads. As the
// kernel, it answers at once and changes only when told.
class StandInClockSync final : public ClockSync {
public:
    ClockSyncStatus read() override {
        ++reads;
        return status;
    }
    ClockSyncStatus status{ClockSyncStatus::State::Synchronised, 2000};
    int reads = 0;
};

} // namespace lumetick::test
