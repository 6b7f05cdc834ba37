// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/HamlibPtt.h"

#include <hamlib/rig.h>

#include <QPointer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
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

// Hamlib's own words for what went wrong, kept short.
QString hamlibProblem(int code) {
    switch (-std::abs(code)) {
    case -RIG_ETIMEOUT: return QStringLiteral("not answering");
    case -RIG_EIO: return QStringLiteral("connection lost");
    case -RIG_EPROTO: return QStringLiteral("answer not understood");
    case -RIG_ENIMPL:
    case -RIG_ENAVAIL: return QStringLiteral("cannot tell PTT");
    default: return QStringLiteral("Hamlib error %1").arg(code);
    }
}

// Whether the daemon takes a TCP connection within the time limit, and why
// not: Hamlib says only "I/O error" for a refused connection or an unknown
// host, while the operator needs to know which.
QString connectProblem(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || found == nullptr)
        return QStringLiteral("host not found");
    QString problem = QStringLiteral("not answering");
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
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
        close(fd);
        if (err == 0) {
            problem.clear();
            break;
        }
        problem =
            err == ETIMEDOUT ? QStringLiteral("not answering") : QString::fromLocal8Bit(std::strerror(err)).toLower();
    }
    freeaddrinfo(found);
    return problem;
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
    Channel() : stopFd(eventfd(0, EFD_CLOEXEC)), doneFd(eventfd(0, EFD_CLOEXEC)) {}
    ~Channel() {
        ::close(stopFd);
        ::close(doneFd);
    }

    std::mutex mutex;
    // Written once each: the owner tells the worker to stop, the worker
    // tells that it has ended.
    int stopFd;
    int doneFd;
    // Null once the HamlibPtt has gone.
    HamlibPtt* owner = nullptr;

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
        if (owner != nullptr)
            QMetaObject::invokeMethod(owner, std::move(f), Qt::QueuedConnection);
    }
};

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
    const rig_model_t model = s.source == TransmitSettings::Source::Flrig ? RIG_MODEL_FLRIG : RIG_MODEL_NETRIGCTL;
    const QString name = transmitSourceName(s);
    const QByteArray path = QStringLiteral("%1:%2").arg(s.rigHost).arg(s.rigPort).toUtf8();
    const Hamlib& h = hamlib();
    QString said;
    bool wasKeyed = false;
    auto report = [&](const QString& problem) {
        const QString text = name + QStringLiteral(": ") + (problem.isEmpty() ? QStringLiteral("connected") : problem);
        if (text == said)
            return;
        said = text;
        const bool answering = problem.isEmpty();
        ch->post([ch, text, answering] {
            if (ch->owner != nullptr)
                emit ch->owner->statusChanged(text, answering);
        });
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
        int r = h.open(rig);
        if (r == RIG_OK) {
            while (!ch->stopping()) {
                ptt_t ptt = RIG_PTT_OFF;
                r = h.getPtt(rig, RIG_VFO_CURR, &ptt);
                if (r != RIG_OK)
                    break;
                // Connected once PTT has been read: a daemon that takes the
                // connection but cannot tell PTT says so, and stays said,
                // rather than "connected" again at every retry.
                report({});
                keyed(ptt != RIG_PTT_OFF);
                if (!ch->sleep(kPollIntervalMs))
                    break;
            }
            h.close(rig);
        }
        h.cleanup(rig);
        if (ch->stopping())
            break;
        keyed(false);
        report(hamlibProblem(r));
        if (!ch->sleep(kRetryIntervalMs))
            break;
    }
    HamlibPtt::Channel::raise(ch->doneFd);
}
} // namespace

HamlibPtt::HamlibPtt(const TransmitSettings& settings, QObject* parent)
    : TransmitSource(parent), channel_(std::make_shared<Channel>()) {
    channel_->owner = this;
    std::thread(run, channel_, settings).detach();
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
