// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/CloseWatchdog.h"

#include "system/ExitStatus.h"
#include "system/ProcessSoundPlayer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

namespace lumetick {

namespace {
// The watchdog's pipe: 't' for a request to end, 's' to stop watching.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_writeEnd{-1};

// The next byte from the pipe, waiting up to `timeoutMs` (for ever when
// negative); 0 when none came in time.
char nextByte(int timeoutMs) {
    pollfd p{g_pipe[0], POLLIN, 0};
    for (;;) {
        const int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return 0;
        char c = 0;
        const ssize_t n = read(g_pipe[0], &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return 's';
    }
}
} // namespace

CloseWatchdog::CloseWatchdog(std::function<void()> saveNow, int boundMs)
    : saveNow_(std::move(saveNow)), boundMs_(boundMs) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeEnd = g_pipe[1];
    thread_ = std::thread([this] { watch(); });
}

CloseWatchdog::~CloseWatchdog() {
    g_writeEnd = -1;
    if (thread_.joinable()) {
        const char stop = 's';
        [[maybe_unused]] const ssize_t n = write(g_pipe[1], &stop, 1);
        thread_.join();
    }
    for (int& fd : g_pipe)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

void CloseWatchdog::endRequested() {
    const int fd = g_writeEnd.load();
    if (fd < 0)
        return;
    const int savedErrno = errno;
    const char c = 't';
    // A full pipe holds a request already.
    [[maybe_unused]] const ssize_t n = write(fd, &c, 1);
    errno = savedErrno;
}

void CloseWatchdog::watch() {
    if (nextByte(-1) != 't')
        return;
    // Asked to end: the close sequence has boundMs_ to end the program.
    // Later requests change nothing.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs_);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        const char c = nextByte(int(left));
        if (c == 's')
            return;
        if (c == 0)
            break;
    }
    std::fprintf(stderr, "lumetick: not ended %d ms after being asked to end (is the display "
                         "stopped?): the settings are saved and the program ends now\n",
                 boundMs_);
    std::fflush(stderr);
    alarm(kSaveBoundS);
    saveNow_();
    ProcessSoundPlayer::endEveryHelper();
    _exit(kExitOk);
}

} // namespace lumetick
