// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/TerminationSignals.h"

#include "system/CloseWatchdog.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumetick {

namespace {
int g_fds[2] = {-1, -1};
// Set while a notice waits in the socket. One is enough to end the program,
// and a storm of signals must never fill the socket: a handler whose write
// blocks would block the program's only thread for good.
std::atomic_flag g_noticePending = ATOMIC_FLAG_INIT;

void onSignal(int sig) {
    // Ended within a bound even when the event loop cannot turn.
    CloseWatchdog::endRequested();
    // Only async-signal-safe work here: hand the number to the event loop.
    if (g_noticePending.test_and_set())
        return;
    const int savedErrno = errno;
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &c, 1);
    errno = savedErrno;
}

// Once the program is closing, a further signal has nothing left to ask:
// the settings are saved or being saved, and the process ends by itself.
void onSignalWhileEnding(int) {}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    // The handler's write never waits, whatever the socket holds.
    ::fcntl(g_fds[0], F_SETFL, ::fcntl(g_fds[0], F_GETFL) | O_NONBLOCK);
    g_noticePending.clear();
    notifier_ = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

// The signals stay caught until the process has ended: a second SIGTERM
// (a session manager repeating itself, a user pressing Ctrl+C twice) that
// came between the end of the event loop and the end of the process would
// otherwise kill a program that has just saved, and its status would say
// so instead of 0. Not ignored outright, so that a program started from
// here still gets the usual signal handling.
TerminationSignals::~TerminationSignals() {
    struct sigaction sa = {};
    sa.sa_handler = onSignalWhileEnding;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

void TerminationSignals::onReadable() {
    char c = 0;
    const bool got = ::read(g_fds[1], &c, 1) == 1;
    // A signal from now on sends a new notice.
    g_noticePending.clear();
    if (got)
        emit terminationRequested(int(c));
}

} // namespace lumetick
