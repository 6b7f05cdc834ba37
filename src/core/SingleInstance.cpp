// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumetick {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";
// How long a start waits for the running program. It answers between two
// events of its loop, even while a sound plays.
constexpr milliseconds kConnectTime{1000};
constexpr milliseconds kAnswerTime{5000};
// A start sends its one short line at once. The running program lets go of
// a peer that has not sent a whole line in this time, or that sends more
// than this many bytes without an end of line.
constexpr milliseconds kPeerTime = kAnswerTime;
constexpr qsizetype kLongestRequest = 64;
// A local socket's path must fit in sockaddr_un (108 bytes with its end).
constexpr int kMaxSocketPath = 100;
constexpr int kBacklog = 16;

// The socket's file: a name without a folder lies in the temporary folder,
// where Qt's local sockets have always put it.
QString socketFile(const QString& path) {
    if (QDir::isAbsolutePath(path))
        return path;
    return QDir(QDir::tempPath()).absoluteFilePath(path);
}

bool fillAddress(const QString& file, sockaddr_un& addr) {
    const QByteArray encoded = QFile::encodeName(file);
    if (encoded.isEmpty() || std::size_t(encoded.size()) >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, encoded.constData(), std::size_t(encoded.size()));
    return true;
}

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Connects to the running program, waiting while its queue of starts is
// full. -1 when nobody listens there.
int connectToRunning(const QString& file) {
    sockaddr_un addr;
    if (!fillAddress(file, addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const Clock::time_point deadline = Clock::now() + kConnectTime;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN && msLeft(deadline) > 0) {
            // The running program has not taken the earlier starts yet.
            ::poll(nullptr, 0, std::min(20, msLeft(deadline)));
            continue;
        }
        if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
                return fd;
        }
        ::close(fd);
        return -1;
    }
}

// Asks the running program for its window; true when it answered.
bool askToComeForward(int fd) {
    const Clock::time_point deadline = Clock::now() + kAnswerTime;
    const char* rest = kRaise;
    std::size_t left = sizeof kRaise - 1;
    while (left > 0) {
        const ssize_t n = ::send(fd, rest, left, MSG_NOSIGNAL);
        if (n > 0) {
            rest += n;
            left -= std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline)) {
            continue;
        } else {
            return false;
        }
    }
    const Clock::time_point answerBy = Clock::now() + kAnswerTime;
    for (;;) {
        char answer[sizeof kDone];
        const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !waitFor(fd, POLLIN, answerBy))
            return false;
    }
}

} // namespace

// A later start connected to the running program: what it has sent so far,
// watched from the event loop until it has sent its line or its time is up.
class SingleInstance::Peer : public QObject {
public:
    Peer(int fd, QObject* parent)
        : QObject(parent), fd(fd), notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          deadline(new QTimer(this)) {
        deadline->setSingleShot(true);
    }
    ~Peer() override { close(); }

    void close() {
        if (fd < 0)
            return;
        notifier->setEnabled(false);
        deadline->stop();
        ::close(fd);
        fd = -1;
    }

    int fd;
    QSocketNotifier* notifier;
    QTimer* deadline;
    QByteArray received;
};

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (listenFd_ < 0)
        return;
    listenNotifier_->setEnabled(false);
    ::close(listenFd_);
    // Removed as the program ends, as a program that was killed cannot.
    ::unlink(QFile::encodeName(listenedFile_).constData());
}

QString SingleInstance::defaultSocketPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Lumetick");
        QDir().mkpath(folder);
    }
    const QString name = QStringLiteral("lumetick-%1").arg(::getuid());
    const QString path = QDir(folder).absoluteFilePath(name);
    if (path.toLocal8Bit().size() <= kMaxSocketPath)
        return path;
    // Too long for a socket: a name of its own in the temporary folder, kept
    // apart per folder by a digest of it.
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return name + QLatin1Char('-') + QString::fromLatin1(digest);
}

bool SingleInstance::handOverToRunning() {
    const QString file = socketFile(socketPath_);
    // Two starts at once: one at a time between the look and the listen, so
    // that neither removes the socket the other has just made. The lock lies
    // beside the socket, whichever folder the program was started from.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.tryLock(int(kAnswerTime.count()));

    const int running = connectToRunning(file);
    if (running >= 0) {
        if (!askToComeForward(running))
            std::fprintf(stderr, "lumetick: the running program did not answer; it is asked to come forward\n");
        ::close(running);
        return true;
    }

    // Nobody answered: whatever is left there is a socket of a program that
    // has gone.
    ::unlink(QFile::encodeName(file).constData());
    if (!listen(file))
        std::fprintf(stderr, "lumetick: later starts will not find this one: %s: %s\n", qPrintable(file),
                     std::strerror(errno));
    return false;
}

bool SingleInstance::listen(const QString& file) {
    sockaddr_un addr;
    if (!fillAddress(file, addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // The socket file is made for the user alone from the start, so no
    // other user can connect in a moment before a chmod.
    const mode_t oldMask = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int bindError = errno;
    ::umask(oldMask);
    if (bound != 0 || ::listen(fd, kBacklog) != 0) {
        const int error = bound != 0 ? bindError : errno;
        if (bound == 0)
            ::unlink(addr.sun_path);
        ::close(fd);
        errno = error;
        return false;
    }
    listenFd_ = fd;
    listenedFile_ = file;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
    return true;
}

bool SingleInstance::listening() const { return listenFd_ >= 0; }

void SingleInstance::acceptPeers() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Only this user's own starts may bring the window forward.
        ucred peer{};
        socklen_t len = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto* later = new Peer(fd, this);
        connect(later->notifier, &QSocketNotifier::activated, this, [this, later] { readPeer(later); });
        connect(later->deadline, &QTimer::timeout, this, [this, later] { dropPeer(later); });
        later->deadline->start(kPeerTime);
    }
}

void SingleInstance::readPeer(Peer* peer) {
    qsizetype end = -1;
    while (end < 0) {
        char chunk[kLongestRequest];
        const ssize_t n = ::recv(peer->fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest of the line is still to come
        if (n <= 0) {
            dropPeer(peer); // gone, or failed, before a whole line
            return;
        }
        peer->received.append(chunk, n);
        end = peer->received.indexOf('\n');
        if (end < 0 && peer->received.size() >= kLongestRequest) {
            dropPeer(peer);
            return;
        }
    }
    const bool raise = peer->received.left(end + 1) == kRaise;
    if (raise)
        ::send(peer->fd, kDone, sizeof kDone - 1, MSG_NOSIGNAL);
    dropPeer(peer);
    // Last, with this start's connection already let go: whatever the
    // window does in answer finds nothing of it half done.
    if (raise)
        emit raiseRequested();
}

void SingleInstance::dropPeer(Peer* peer) {
    peer->close();
    peer->deleteLater();
}

} // namespace lumetick
