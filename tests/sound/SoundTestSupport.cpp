// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundTestSupport.h"

#include <QFile>

#include <SDL.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace lumetick::soundtest {

namespace {

// The largest size ever requested, recorded before the request is tried, so a request that failed
// still counts.
std::atomic<std::size_t> largest{0};
// Bytes SDL holds, counted from when tracking began (blocks it took before
// then and frees later make it fall below zero), and the highest it reached.
std::atomic<long long> inUse{0};
std::atomic<long long> peak{0};

// If another thread raised largest meanwhile, compare_exchange_weak reloads seen. The loop then
// ends once the stored value is at least size.
void note(std::size_t size) {
    std::size_t seen = largest.load();
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
}

// Counts malloc_usable_size, which may exceed the size asked for. given() uses the same measure,
// so inUse stays consistent.
void taken(void* p) {
    if (p == nullptr)
        return;
    const long long now = inUse += static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void given(void* p) {
    if (p != nullptr)
        inUse -= static_cast<long long>(malloc_usable_size(p));
}

void* trackedMalloc(std::size_t size) {
    note(size);
    void* p = std::malloc(size);
    taken(p);
    return p;
}

void* trackedCalloc(std::size_t count, std::size_t size) {
    note(count * size);
    void* p = std::calloc(count, size);
    taken(p);
    return p;
}

// The old block is subtracted first. If realloc fails for a nonzero size, p is still held and is
// counted back. For example, a block of 32 usable bytes that cannot grow is -32 then +32, net 0.
void* trackedRealloc(void* p, std::size_t size) {
    note(size);
    given(p);
    void* q = std::realloc(p, size);
    taken(q != nullptr ? q : (size == 0 ? nullptr : p));
    return q;
}

void trackedFree(void* p) {
    given(p);
    std::free(p);
}

} // namespace

// With audio already running, only the current driver's name decides. Otherwise the variable is
// set before SDL reads it when audio starts.
bool useAudioDriver(const char* driver) {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        const char* current = SDL_GetCurrentAudioDriver();
        return current != nullptr && std::strcmp(current, driver) == 0;
    }
    setEnv("SDL_AUDIODRIVER", QString::fromUtf8(driver));
    return true;
}

void setEnv(const char* name, const QString& value) { qputenv(name, QFile::encodeName(value)); }

double secondsTaken(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void trackSdlAllocations() { SDL_SetMemoryFunctions(trackedMalloc, trackedCalloc, trackedRealloc, trackedFree); }

std::size_t largestSdlAllocation() { return largest.load(); }

void resetLargestSdlAllocation() { largest.store(0); }

long long sdlBytesInUse() { return inUse.load(); }

long long peakSdlBytesInUse() { return peak.load(); }

// Peak restarts from the current use, so peak minus the use at reset is the growth since then.
void resetPeakSdlBytesInUse() { peak.store(inUse.load()); }

// done is checked before the deadline, so a condition that already holds returns true even with a
// zero timeout.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Flushing first sends text already buffered to the old target. saved_ keeps the old descriptor 2
// for restore().
StderrCapture::StderrCapture(const QString& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(2);
    const int fd = open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
}

StderrCapture::~StderrCapture() { restore(); }

// Restores first, so the file is complete and later writes reach the real standard error again.
QString StderrCapture::text() {
    restore();
    QFile f(file_);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// Setting saved_ to -1 makes later calls do nothing, so text() followed by the destructor restores
// only once.
void StderrCapture::restore() {
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
}

} // namespace lumetick::soundtest
