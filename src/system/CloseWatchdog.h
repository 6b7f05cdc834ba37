// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <thread>

namespace lumetick {

// Ends the program when the system asked it to end and its close sequence
// cannot run: its only thread blocked, as on a display server that was
// stopped (the window's next request waits for the server for as long as
// it is stopped). endRequested(), called from the handler of SIGTERM,
// SIGHUP and SIGINT, starts a count of `boundMs` on a thread of the
// watchdog's own; a program that is still there at its end has its settings
// saved by `saveNow` (which must do nothing when the close sequence saved
// them already), its sound helper ended, one line on standard error, and
// ends with status 0. A save that itself hangs is cut off by SIGALRM after
// kSaveBoundS seconds.
//
// One at a time; it stops watching when destroyed.
class CloseWatchdog {
public:
    static constexpr int kBoundMs = 5000;
    static constexpr unsigned kSaveBoundS = 5;

    explicit CloseWatchdog(std::function<void()> saveNow, int boundMs = kBoundMs);
    ~CloseWatchdog();
    CloseWatchdog(const CloseWatchdog&) = delete;
    CloseWatchdog& operator=(const CloseWatchdog&) = delete;

    // Async-signal-safe; nothing happens without a watchdog.
    static void endRequested();

private:
    void watch();

    std::function<void()> saveNow_;
    int boundMs_;
    std::thread thread_;
};

} // namespace lumetick
