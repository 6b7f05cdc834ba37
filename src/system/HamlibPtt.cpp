// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/HamlibPtt.h"

#include <hamlib/rig.h>

#include <QPointer>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace lumetick {

namespace {
// PTT is asked every 1.5 s: often enough for the shortest over that opens
// a contact, and seldom enough that the worker's two wake-ups per question
// (its sleep ending, the answer arriving) keep the program's wake-ups near a
// bare window's.
constexpr int kPollIntervalMs = 1500;
constexpr int kRetryIntervalMs = 3000;
// Hamlib's time limit for one answer, and no second try: the next poll is
// the retry.
constexpr int kHamlibTimeoutMs = 1500;
constexpr int kConnectTimeoutMs = 2000;
// The longest one Hamlib call may take. Hamlib's own limit is on each read,
// so a daemon that answers a byte at a time keeps a call going for ever;
// past this the call is ended by closing the connection under it. An open
// is a few short questions and a PTT read one, each answered at once by a
// daemon that works (or within Hamlib's limit when its radio does not
// answer).
constexpr int kCallLimitMs = 5000;

const QString kCannotTellPtt = QStringLiteral("this rig cannot report PTT: choose another source");
const QString kTooSlow = QStringLiteral("answering too slowly");

// Hamlib's own words for what went wrong, kept short.
QString hamlibProblem(int code) {
    switch (-std::abs(code)) {
    case -RIG_ETIMEOUT: return QStringLiteral("not answering");
    case -RIG_EIO: return QStringLiteral("connection lost");
    case -RIG_EPROTO: return QStringLiteral("answer not understood");
    case -RIG_ENIMPL:
    case -RIG_ENAVAIL: return kCannotTellPtt;
    default: return QStringLiteral("Hamlib error %1").arg(code);
    }
}

// A TCP connection to host:port within the time limit, or -1 and why not
// in `problem`.
int connectTo(const QString& host, int port, QString& problem) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || found == nullptr) {
        problem = QStringLiteral("host not found");
        return -1;
    }
    problem = QStringLiteral("not answering");
    int connected = -1;
    for (addrinfo* a = found; a != nullptr && connected < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int err = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                if (poll(&p, 1, kConnectTimeoutMs) == 1) {
                    socklen_t len = sizeof err;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                } else {
                    err = ETIMEDOUT;
                }
            }
        }
        if (err == 0) {
            problem.clear();
            connected = fd;
            break;
        }
        close(fd);
        problem =
            err == ETIMEDOUT ? QStringLiteral("not answering") : QString::fromLocal8Bit(std::strerror(err)).toLower();
    }
    freeaddrinfo(found);
    return connected;
}

// Whether the daemon takes a TCP connection within the time limit, and why
// not: Hamlib says only "I/O error" for a refused connection or an unknown
// host, while the operator needs to know which.
QString connectProblem(const QString& host, int port) {
    QString problem;
    const int fd = connectTo(host, port, problem);
    if (fd >= 0)
        close(fd);
    return problem;
}

// What flrig says when Hamlib could not open it: Hamlib's open fails with
// "protocol error" when flrig runs without a radio, which reads as the wrong
// program at that port. flrig names its radio in rig.get_xcvr, an empty
// value when it has none; asked here in the same XML-RPC as Hamlib's, with
// the same time limits. Empty when flrig names a radio or does not answer.
QString flrigProblem(const QString& host, int port) {
    QString problem;
    const int fd = connectTo(host, port, problem);
    if (fd < 0)
        return {};
    const QByteArray body = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>rig.get_xcvr</methodName>\r\n"
                            "</methodCall>\r\n";
    const QByteArray request = "POST /RPC2 HTTP/1.1\r\nContent-Type: text/xml\r\nContent-length: "
                               + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QByteArray answer;
    qsizetype sent = 0;
    bool whole = false;
    while (!whole) {
        pollfd p{fd, short(sent < request.size() ? POLLOUT : POLLIN), 0};
        if (poll(&p, 1, kHamlibTimeoutMs) != 1)
            break;
        if (sent < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
            continue;
        }
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, n);
        whole = answer.contains("</methodResponse>");
        // flrig's answer to this is a few hundred bytes.
        if (answer.size() > 8192)
            break;
    }
    close(fd);
    if (!whole || !answer.startsWith("HTTP/1.1 200"))
        return {};
    const qsizetype from = answer.indexOf("<value>");
    const qsizetype to = answer.indexOf("</value>", from);
    if (from < 0 || to < 0)
        return {};
    QByteArray radio = answer.mid(from + 7, to - from - 7);
    radio.replace("<string>", "").replace("</string>", "");
    return radio.trimmed().isEmpty() ? QStringLiteral("flrig has no radio") : QString();
}
} // namespace

// What the worker and the window's side share. The worker holds it as long
// as it runs, so it outlives a HamlibPtt that could not wait for the end.
//
// The waits are polls of event descriptors with relative time limits, not
// condition variables: a deadline on the monotonic clock is what a shifted
// clock (libfaketime in the tests, for one) gets wrong, and a poll's
// relative limit is not.
struct HamlibPtt::Channel {
    Channel()
        : stopFd(eventfd(0, EFD_CLOEXEC)), doneFd(eventfd(0, EFD_CLOEXEC)),
          callTimerFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {}
    ~Channel() {
        ::close(stopFd);
        ::close(doneFd);
        ::close(callTimerFd);
    }

    std::mutex mutex;
    // Written once each: the owner tells the worker to stop, the worker
    // tells that it has ended.
    int stopFd;
    int doneFd;
    // Armed by the worker for each Hamlib call, disarmed when it returns:
    // the watch wakes only for a call that takes too long.
    int callTimerFd;
    // Null once the HamlibPtt has gone.
    HamlibPtt* owner = nullptr;
    // Under the mutex: the rig of the call in progress (null between
    // calls) and the bytes its connection had received when it began, what
    // the watch found wrong with it, and the status last sent.
    RIG* callRig = nullptr;
    quint64 callReceivedBefore = 0;
    QString callProblem;
    QString said;

    static bool wait(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        while (true) {
            const int r = ::poll(&p, 1, ms);
            if (r >= 0 || errno != EINTR)
                return r == 1;
        }
    }
    static void raise(int fd) {
        const eventfd_t one = 1;
        eventfd_write(fd, one);
    }
    // Sleeps for `ms` unless told to stop; false when told.
    bool sleep(int ms) { return !wait(stopFd, ms); }
    bool stopping() { return wait(stopFd, 0); }
    // Runs `f` on the owner's thread, if there is still an owner.
    template <class F>
    void post(F f) {
        std::lock_guard lock(mutex);
        postLocked(std::move(f));
    }
    template <class F>
    void postLocked(F f) {
        if (owner != nullptr)
            QMetaObject::invokeMethod(owner, std::move(f), Qt::QueuedConnection);
    }
    // Sends the status when it differs from the last one sent.
    void say(const QString& text, bool answering) {
        std::lock_guard lock(mutex);
        if (text == said)
            return;
        said = text;
        postLocked([this, text, answering] {
            if (owner != nullptr)
                emit owner->statusChanged(text, answering);
        });
    }

    // A Hamlib call on `rig` begins or ends; end() says what the watch
    // found wrong with it (nothing when it ended in time). The timer is
    // armed and disarmed under the mutex, so that the watch, which holds
    // it too, tells a call past its limit (the timer run out) from one just
    // begun after the last ran out (the timer running).
    void begin(RIG* rig) {
        itimerspec limit{};
        limit.it_value.tv_sec = kCallLimitMs / 1000;
        limit.it_value.tv_nsec = long(kCallLimitMs % 1000) * 1000000;
        std::lock_guard lock(mutex);
        callRig = rig;
        callReceivedBefore = bytesReceived(rig);
        callProblem.clear();
        timerfd_settime(callTimerFd, 0, &limit, nullptr);
    }
    QString end() {
        const itimerspec off{};
        std::lock_guard lock(mutex);
        timerfd_settime(callTimerFd, 0, &off, nullptr);
        callRig = nullptr;
        return callProblem;
    }
    // Under the mutex: a call is in progress and past its limit.
    bool callOverdue() const {
        itimerspec left{};
        return callRig != nullptr && timerfd_gettime(callTimerFd, &left) == 0 && left.it_value.tv_sec == 0
               && left.it_value.tv_nsec == 0;
    }

    // The daemon's TCP connection under `rig`, or -1: only a connected TCP
    // socket to the daemon's port is ever touched.
    int connection(RIG* rig) const {
        const int fd = rig->state.rigport.fd;
        if (fd <= STDERR_FILENO)
            return -1;
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
            return -1;
        int peerPort = -1;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
        return peerPort == port ? fd : -1;
    }
    quint64 bytesReceived(RIG* rig) const {
        const int fd = connection(rig);
        tcp_info info{};
        socklen_t len = sizeof info;
        if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0
            || len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            return 0;
        return info.tcpi_bytes_received;
    }

    int port = 0;
};

namespace {
// Watches the worker's Hamlib calls: one that takes longer than the limit
// is said at once, as a daemon that answers too slowly when bytes came in
// meanwhile and as one that does not answer when none did, and its
// connection is shut down under Hamlib's read, which then returns at once.
// It ends with the worker, so that a call in progress when the owner went
// is ended as well.
void watch(std::shared_ptr<HamlibPtt::Channel> ch, QString name) {
    pollfd p[2] = {{ch->doneFd, POLLIN, 0}, {ch->callTimerFd, POLLIN, 0}};
    while (true) {
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[0].revents != 0)
            break;
        if (p[1].revents == 0)
            continue;
        uint64_t expired = 0;
        if (::read(ch->callTimerFd, &expired, sizeof expired) != sizeof expired)
            continue;
        QString problem;
        {
            std::lock_guard lock(ch->mutex);
            if (ch->callOverdue()) {
                problem = ch->bytesReceived(ch->callRig) > ch->callReceivedBefore ? kTooSlow
                                                                                  : QStringLiteral("not answering");
                ch->callProblem = problem;
                if (const int fd = ch->connection(ch->callRig); fd >= 0)
                    shutdown(fd, SHUT_RDWR);
            }
        }
        if (!problem.isEmpty())
            ch->say(name + QStringLiteral(": ") + problem, false);
    }
}
} // namespace

namespace {
std::mutex hamlibInUse;

// Hamlib, loaded by the first worker that needs it: linked at start-up it
// would bring its own libraries (USB, INDI, OpenMP and more, some 4 MiB)
// into every run of the program, transmit detection on or off.
struct Hamlib {
    decltype(&::rig_set_debug) setDebug = nullptr;
    decltype(&::rig_init) init = nullptr;
    decltype(&::rig_token_lookup) tokenLookup = nullptr;
    decltype(&::rig_set_conf) setConf = nullptr;
    decltype(&::rig_set_cache_timeout_ms) setCacheTimeout = nullptr;
    decltype(&::rig_open) open = nullptr;
    decltype(&::rig_get_ptt) getPtt = nullptr;
    decltype(&::rig_close) close = nullptr;
    decltype(&::rig_cleanup) cleanup = nullptr;
    QString problem;
};

const Hamlib& hamlib() {
    static const Hamlib api = [] {
        Hamlib h;
        void* lib = dlopen(LUMETICK_HAMLIB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            h.problem = QStringLiteral("Hamlib (%1) is not installed").arg(QLatin1String(LUMETICK_HAMLIB_LIBRARY));
            return h;
        }
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn != nullptr;
        };
        get(h.setDebug, "rig_set_debug");
        get(h.init, "rig_init");
        get(h.tokenLookup, "rig_token_lookup");
        get(h.setConf, "rig_set_conf");
        get(h.setCacheTimeout, "rig_set_cache_timeout_ms");
        get(h.open, "rig_open");
        get(h.getPtt, "rig_get_ptt");
        get(h.close, "rig_close");
        get(h.cleanup, "rig_cleanup");
        if (!all) {
            h.problem = QStringLiteral("Hamlib (%1) lacks a function this program uses")
                            .arg(QLatin1String(LUMETICK_HAMLIB_LIBRARY));
            return h;
        }
        // Hamlib speaks of every step on standard error unless told not
        // to; the program says what matters itself.
        h.setDebug(RIG_DEBUG_NONE);
        return h;
    }();
    return api;
}

void run(std::shared_ptr<HamlibPtt::Channel> ch, TransmitSettings s) {
    const bool flrig = s.source == TransmitSettings::Source::Flrig;
    const rig_model_t model = flrig ? RIG_MODEL_FLRIG : RIG_MODEL_NETRIGCTL;
    const QString name = transmitSourceName(s);
    const QByteArray path = QStringLiteral("%1:%2").arg(s.rigHost).arg(s.rigPort).toUtf8();
    const Hamlib& h = hamlib();
    bool wasKeyed = false;
    auto report = [&](const QString& problem) {
        ch->say(name + QStringLiteral(": ") + (problem.isEmpty() ? QStringLiteral("connected") : problem),
                problem.isEmpty());
    };
    auto keyed = [&](bool on) {
        if (on == wasKeyed)
            return;
        wasKeyed = on;
        ch->post([ch, on] {
            if (ch->owner != nullptr)
                emit ch->owner->transmitting(on);
        });
    };

    if (!h.problem.isEmpty())
        report(h.problem);
    while (h.problem.isEmpty() && !ch->stopping()) {
        const QString unreachable = connectProblem(s.rigHost, s.rigPort);
        if (!unreachable.isEmpty()) {
            keyed(false);
            report(unreachable);
            if (!ch->sleep(kRetryIntervalMs))
                break;
            continue;
        }
        // One worker at a time speaks through Hamlib, whose backends keep
        // some state of their own: one made for new settings waits here for
        // the last, which may still be in a call to a daemon that does not
        // answer, to end.
        std::unique_lock hamlib(hamlibInUse, std::defer_lock);
        while (!hamlib.try_lock())
            if (!ch->sleep(100))
                break;
        if (!hamlib.owns_lock())
            break;
        RIG* rig = h.init(model);
        if (rig == nullptr) {
            report(QStringLiteral("Hamlib has no model for it"));
            break;
        }
        h.setConf(rig, h.tokenLookup(rig, "rig_pathname"), path.constData());
        h.setConf(rig, h.tokenLookup(rig, "timeout"), QByteArray::number(kHamlibTimeoutMs).constData());
        h.setConf(rig, h.tokenLookup(rig, "retry"), "0");
        // Every question goes to the daemon: another program keys the
        // transmitter, and a cached answer would miss it.
        h.setCacheTimeout(rig, HAMLIB_CACHE_ALL, 0);
        ch->begin(rig);
        int r = h.open(rig);
        QString problem = ch->end();
        if (r == RIG_OK && problem.isEmpty()) {
            while (!ch->stopping()) {
                ptt_t ptt = RIG_PTT_OFF;
                ch->begin(rig);
                r = h.getPtt(rig, RIG_VFO_CURR, &ptt);
                problem = ch->end();
                if (!problem.isEmpty())
                    break;
                if (r == -RIG_ENAVAIL || r == -RIG_ENIMPL) {
                    // The daemon answers, and will never tell PTT: said
                    // once, and asked again no more often than a rig that
                    // tells it, on the same connection, so that a daemon
                    // that goes away is still seen.
                    keyed(false);
                    report(kCannotTellPtt);
                } else if (r != RIG_OK) {
                    break;
                } else {
                    report({});
                    keyed(ptt != RIG_PTT_OFF);
                }
                if (!ch->sleep(kPollIntervalMs))
                    break;
            }
            h.close(rig);
        } else if (flrig && problem.isEmpty()) {
            problem = flrigProblem(s.rigHost, s.rigPort);
        }
        h.cleanup(rig);
        if (ch->stopping())
            break;
        keyed(false);
        if (problem.isEmpty())
            problem = hamlibProblem(r);
        report(problem);
        if (!ch->sleep(kRetryIntervalMs))
            break;
    }
    HamlibPtt::Channel::raise(ch->doneFd);
}
} // namespace

HamlibPtt::HamlibPtt(const TransmitSettings& settings, QObject* parent)
    : TransmitSource(parent), channel_(std::make_shared<Channel>()) {
    channel_->owner = this;
    channel_->port = settings.rigPort;
    std::thread(run, channel_, settings).detach();
    std::thread(watch, channel_, transmitSourceName(settings)).detach();
}

HamlibPtt::~HamlibPtt() {
    {
        std::lock_guard lock(channel_->mutex);
        channel_->owner = nullptr;
    }
    Channel::raise(channel_->stopFd);
    // A worker between two polls ends at once; one waiting on a daemon ends
    // within Hamlib's time limit, which is not waited for here.
    Channel::wait(channel_->doneFd, 200);
}

} // namespace lumetick
