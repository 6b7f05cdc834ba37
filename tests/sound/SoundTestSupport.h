// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the sound tests share: choosing SDL's audio driver for the process,
// timing a sound, and watching how much memory SDL asks for at once.

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>

namespace lumetick::soundtest {

// SDL picks its audio driver once, when audio starts, so one process can
// test one driver. Sets SDL_AUDIODRIVER unless audio already runs; false
// when it runs on another driver (ctest gives each test its own process).
bool useAudioDriver(const char* driver);

// Sets an environment variable for this process and its children.
void setEnv(const char* name, const QString& value);

// Seconds that `action` took, on the monotonic clock.
double secondsTaken(const std::function<void()>& action);

// Routes SDL's allocations through a counter that keeps the largest single
// request. Safe to install at any time: it forwards to the C library, which
// SDL uses by default.
void trackSdlAllocations();
std::size_t largestSdlAllocation();
void resetLargestSdlAllocation();
// What SDL holds now and the most it held since the last reset, in bytes,
// counted from when tracking began.
long long sdlBytesInUse();
long long peakSdlBytesInUse();
void resetPeakSdlBytesInUse();

// Polls `done` every few milliseconds until it holds or `timeout` passes.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// What the code under test (and the sound helper, which shares standard
// error) writes to standard error, kept in a file from construction until
// text() or destruction.
class StderrCapture {
public:
    explicit StderrCapture(const QString& file);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    QString text();

private:
    void restore();
    QString file_;
    int saved_ = -1;
};

} // namespace lumetick::soundtest
