// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SessionBus.h"

#include <QFile>
#include <QList>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumetick {

namespace {

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A D-Bus address value, with its %XX escapes undone.
QByteArray unescape(const QByteArray& value) { return QByteArray::fromPercentEncoding(value); }

// Connects to the Unix socket `name` (abstract when `abstract`), sends the
// greeting's first line and waits until `deadline` (steady milliseconds) for
// a whole line back.
bool unixSocketAnswers(const QByteArray& name, bool abstract, qint64 deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path ends in a nul; an abstract name begins with one.
    if (name.isEmpty() || name.size() > qsizetype(sizeof address.sun_path) - 1)
        return false;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size() +
                                       (abstract ? 0 : 1));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    const auto waitFor = [&](short events) {
        for (;;) {
            const qint64 left = deadline - steadyMs();
            if (left <= 0)
                return false;
            pollfd p{fd, events, 0};
            const int r = poll(&p, 1, int(left));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
    };
    int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
    if (connected != 0 && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(POLLOUT)) {
        int error = 0;
        socklen_t size = sizeof error;
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
    }
    // A nul byte, then a request for the server's ways of authenticating,
    // which any D-Bus server answers with a line ("REJECTED EXTERNAL ...")
    // before anything else is said; nothing is authenticated.
    static const char kGreeting[] = "\0AUTH\r\n";
    if (connected == 0 &&
        ::send(fd, kGreeting, sizeof kGreeting - 1, MSG_NOSIGNAL) == ssize_t(sizeof kGreeting - 1)) {
        QByteArray heard;
        while (!answered && heard.size() < 4096 && waitFor(POLLIN)) {
            char chunk[512];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                break;
            if (n > 0)
                heard.append(chunk, n);
            answered = heard.contains("\r\n");
        }
    }
    ::close(fd);
    return answered;
}

} // namespace

bool SessionBus::answers(const QByteArray& address, int timeoutMs) {
    const qint64 deadline = steadyMs() + timeoutMs;
    const QList<QByteArray> entries = address.split(';');
    for (const QByteArray& entry : entries) {
        const qsizetype colon = entry.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray kind = entry.left(colon);
        if (kind == "disabled")
            continue;
        if (kind != "unix")
            return true;
        for (const QByteArray& pair : entry.mid(colon + 1).split(',')) {
            if (pair.startsWith("path=") && unixSocketAnswers(unescape(pair.mid(5)), false, deadline))
                return true;
            if (pair.startsWith("abstract=") && unixSocketAnswers(unescape(pair.mid(9)), true, deadline))
                return true;
        }
    }
    return false;
}

void SessionBus::prepare() {
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool named = !address.isEmpty();
    if (!named) {
        // Where libdbus looks when no address is named, before it would
        // launch a bus: the runtime folder's socket, when it is the user's.
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        struct stat st {};
        const QByteArray socketPath = runtime + "/bus";
        if (!runtime.isEmpty() && lstat(socketPath.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_uid == geteuid())
            address = "unix:path=" + socketPath.toPercentEncoding("/");
    }
    if (!address.isEmpty() && address != kNoBusAddress && answers(address, kAnswerMs)) {
        // Named for everything in the process alike, found in the same place.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return;
    }
    if (named && address != kNoBusAddress) {
        std::fprintf(stderr,
                     "lumetick: the session bus at %s did not answer within %d ms: desktop notifications are off\n",
                     address.left(200).constData(), kAnswerMs);
        std::fflush(stderr);
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress);
}

bool SessionBus::named() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address != kNoBusAddress;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return !runtime.isEmpty() && stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace lumetick
