// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
// How long a start waits to be let in when the running program's queue of
// starts is full.
constexpr milliseconds kConnectTime{1000};
// A start sends its one short line at once. The running program lets go of
// a peer that has not sent a whole line in this time, or that sends more
// than this many bytes without an end of line.
constexpr milliseconds kPeerTime{5000};
constexpr qsizetype kLongestRequest = 64;
// Starts waiting for their line to be read, at most; a further one lets go
// of the oldest. Each holds a descriptor of the program's, and the program
// needs its descriptors for its settings and sounds.
constexpr qsizetype kMostPeers = 8;
// With every descriptor in use, the socket stays readable while no start
// can be taken: the program stops looking at it for this long instead of
// trying again at once, for ever.
constexpr milliseconds kAcceptPause{250};
// A local socket's path must fit in sockaddr_un (108 bytes with its end).
constexpr int kMaxSocketPath = 100;
constexpr int kBacklog = 16;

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

bool fitsSocket(const QString& path) { return QFile::encodeName(path).size() <= kMaxSocketPath; }

// Whether folder is a folder (not a link to one) of this user's alone,
// which this user can write in. With make, it is made when missing and
// closed to others when it is the user's own but open.
bool privateFolder(const QString& folder, bool make) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QByteArray name = QFile::encodeName(folder);
    if (make && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool usable = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (usable && (st.st_mode & 077) != 0)
        usable = make && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return usable && ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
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

// Connects to whatever listens at file, waiting a little while its queue
// of starts is full. -1 when nothing takes the connection.
int connectTo(const QString& file) {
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

// Whether the process at the other end of fd runs as this user, by the
// kernel's word.
bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && len == sizeof peer && peer.uid == ::geteuid();
}

// Asks the running program for its window; true when it answered that it
// comes forward, within answerTime.
bool askToComeForward(int fd, milliseconds answerTime) {
    const Clock::time_point deadline = Clock::now() + answerTime;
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
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < qsizetype(sizeof kDone - 1)) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n > 0) {
            answer.append(c);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !waitFor(fd, POLLIN, deadline))
            return false;
    }
    return answer == kDone;
}

enum class Found { Nothing, Running, LeftOver };

// What lies at file: nothing, this user's program (which has been asked
// for its window and answered), or something left over. why says what was
// left over, for the line the start prints.
Found lookAt(const QString& file, milliseconds answerTime, const char*& why) {
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0) {
        why = "";
        return errno == ENOENT ? Found::Nothing : Found::LeftOver;
    }
    if (S_ISLNK(st.st_mode)) {
        why = "a link";
        return Found::LeftOver;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "a folder";
        return Found::LeftOver;
    }
    if (!S_ISSOCK(st.st_mode)) {
        why = "a file that is not a socket";
        return Found::LeftOver;
    }
    if (st.st_uid != ::geteuid()) {
        why = "another user's socket";
        return Found::LeftOver;
    }
    const int fd = connectTo(file);
    if (fd < 0) {
        // What a program that was killed leaves: nothing to say about it.
        why = nullptr;
        return Found::LeftOver;
    }
    Found found = Found::Running;
    if (!peerIsThisUser(fd)) {
        why = "a server of another user";
        found = Found::LeftOver;
    } else if (!askToComeForward(fd, answerTime)) {
        why = "a server that did not answer";
        found = Found::LeftOver;
    }
    ::close(fd);
    return found;
}

// Removes what is left at file: the link itself, never what it names; a
// folder with all it holds.
void removeLeftOver(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        QDir(file).removeRecursively();
    else
        ::unlink(name.constData());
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

SingleInstance::SingleInstance(QString socketPath, QObject* parent, milliseconds answerTime)
    : QObject(parent), socketPath_(std::move(socketPath)), answerTime_(answerTime) {}

SingleInstance::~SingleInstance() {
    if (listenFd_ < 0)
        return;
    listenNotifier_->setEnabled(false);
    ::close(listenFd_);
    // Removed as the program ends, as a program that was killed cannot;
    // unless a later start has put a socket of its own there meanwhile.
    const QByteArray name = QFile::encodeName(listenedFile_);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && st.st_dev == listenedDevice_ && st.st_ino == listenedInode_)
        ::unlink(name.constData());
}

QString SingleInstance::defaultSocketPath() {
    const QString name = QStringLiteral("lumetick-%1").arg(::geteuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString inRuntime = runtime.isEmpty() ? QString() : QDir(runtime).absoluteFilePath(name);
    if (!inRuntime.isEmpty() && fitsSocket(inRuntime) && privateFolder(runtime, false))
        return inRuntime;
    // A folder of the user's own in the temporary folder, never a name in
    // the temporary folder itself, where anyone could have put a socket
    // first. Its socket is named after the runtime folder, so that each
    // session still has a program of its own.
    const QString socket =
        runtime.isEmpty()
            ? QStringLiteral("session")
            : QStringLiteral("session-")
                  + QString::fromLatin1(
                      QCryptographicHash::hash(QFile::encodeName(runtime), QCryptographicHash::Sha1).toHex().left(16));
    QStringList temporary{QDir::tempPath(), QStringLiteral("/tmp")};
    temporary.removeDuplicates();
    for (const QString& temp : std::as_const(temporary)) {
        const QString own = QDir(temp).absoluteFilePath(name);
        const QString path = own + QLatin1Char('/') + socket;
        if (fitsSocket(path) && privateFolder(own, true))
            return path;
    }
    return {};
}

bool SingleInstance::handOverToRunning() {
    if (socketPath_.isEmpty()) {
        std::fprintf(stderr, "lumetick: later starts will not find this one: no folder of this user's own "
                             "for its socket (XDG_RUNTIME_DIR, the temporary folder)\n");
        return false;
    }
    const QString file =
        QDir::isAbsolutePath(socketPath_) ? socketPath_ : QDir::current().absoluteFilePath(socketPath_);
    // Two starts at once: one at a time between the look and the listen, so
    // that neither removes the socket the other has just made. The lock lies
    // beside the socket; a start that cannot have it in time goes on.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.tryLock(int((kConnectTime + answerTime_).count()));

    const char* why = nullptr;
    switch (lookAt(file, answerTime_, why)) {
    case Found::Running: return true;
    case Found::LeftOver:
        if (why != nullptr && *why != '\0')
            std::fprintf(stderr, "lumetick: %s was left at %s; it is replaced\n", why, qPrintable(file));
        removeLeftOver(file);
        break;
    case Found::Nothing: break;
    }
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
    struct stat st {};
    if (bound != 0 || ::listen(fd, kBacklog) != 0 || ::lstat(addr.sun_path, &st) != 0) {
        const int error = bound != 0 ? bindError : errno;
        if (bound == 0)
            ::unlink(addr.sun_path);
        ::close(fd);
        errno = error;
        return false;
    }
    listenFd_ = fd;
    listenedFile_ = file;
    listenedDevice_ = st.st_dev;
    listenedInode_ = st.st_ino;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
    acceptPause_ = new QTimer(this);
    acceptPause_->setSingleShot(true);
    connect(acceptPause_, &QTimer::timeout, listenNotifier_, [this] { listenNotifier_->setEnabled(true); });
    return true;
}

bool SingleInstance::listening() const { return listenFd_ >= 0; }

void SingleInstance::acceptPeers() {
    // As many as the queue holds, then back to the event loop: a stream of
    // starts cannot keep the program here.
    for (int taken = 0; taken < kBacklog;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors. A start still waiting for its line
                // gives way to the new one; with none, wait for some to be
                // freed rather than be woken for the same start at once.
                if (!peers_.isEmpty()) {
                    dropPeer(peers_.constFirst());
                    continue;
                }
                listenNotifier_->setEnabled(false);
                acceptPause_->start(kAcceptPause);
            }
            return;
        }
        ++taken;
        // Only this user's own starts may bring the window forward.
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        if (peers_.size() >= kMostPeers)
            dropPeer(peers_.constFirst());
        auto* later = new Peer(fd, this);
        peers_.append(later);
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
    peers_.removeOne(peer);
    peer->close();
    peer->deleteLater();
}

} // namespace lumetick
