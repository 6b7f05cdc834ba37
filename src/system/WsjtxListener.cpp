// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/WsjtxListener.h"

#include "system/Say.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumetick {

namespace {
constexpr int kRetryMs = 5000;
constexpr int kRejoinMs = 60000;
// Three heartbeats missed.
constexpr qint64 kSilentMs = 60000;
constexpr int kTellPaceMs = 1000;
constexpr qsizetype kMaxSilentKept = 8;

qint64 monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Joins the group on every interface that is up and carries multicast, the
// loopback included: WSJT-X sends its group's datagrams out of the
// interfaces its settings name, the loopback alone unless told otherwise
// (to share them with a logger on the same computer), while a join for "any
// interface" takes the default route's only. Empty once one join is made.
QString joinGroup(int fd, in_addr group) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return QString::fromLocal8Bit(std::strerror(errno)).toLower();
    QSet<int> tried;
    int joined = 0;
    int lastError = ENODEV;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & (IFF_LOOPBACK | IFF_MULTICAST)) == 0)
            continue;
        const int index = int(if_nametoindex(i->ifa_name));
        if (index == 0 || tried.contains(index))
            continue;
        tried.insert(index);
        ip_mreqn join{};
        join.imr_multiaddr = group;
        join.imr_ifindex = index;
        if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0 || errno == EADDRINUSE)
            ++joined;
        else
            lastError = errno;
    }
    freeifaddrs(list);
    return joined > 0 ? QString() : QString::fromLocal8Bit(std::strerror(lastError)).toLower();
}
} // namespace

WsjtxListener::WsjtxListener(const TransmitSettings& settings, QObject* parent)
    : TransmitSource(parent), settings_(settings), name_(transmitSourceName(settings)) {
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &WsjtxListener::open);
    expiry_ = new QTimer(this);
    expiry_->setSingleShot(true);
    connect(expiry_, &QTimer::timeout, this, &WsjtxListener::expireSilent);
    tellPace_ = new QTimer(this);
    tellPace_->setSingleShot(true);
    tellPace_->setInterval(kTellPaceMs);
    connect(tellPace_, &QTimer::timeout, this, [this] {
        if (tellPending_)
            tell();
    });
    // After the receivers are connected.
    QMetaObject::invokeMethod(this, &WsjtxListener::open, Qt::QueuedConnection);
}

WsjtxListener::~WsjtxListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

void WsjtxListener::open() {
    auto fail = [this](const QString& why) {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        const QString text = name_ + QStringLiteral(": ") + why;
        if (text != said_) {
            said_ = text;
            saidHearing_ = false;
            emit statusChanged(text, false);
        }
        retry_->start();
    };
    in_addr addr{};
    const QString address =
        settings_.udpAddress.trimmed().isEmpty() ? QStringLiteral("0.0.0.0") : settings_.udpAddress.trimmed();
    if (inet_pton(AF_INET, address.toLatin1().constData(), &addr) != 1) {
        fail(QStringLiteral("not an IPv4 address"));
        return;
    }
    const bool multicast = IN_MULTICAST(ntohl(addr.s_addr));
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)).toLower());
        return;
    }
    // Other programs (a logger, a second clock) listen to the same group.
    const int one = 1;
    if (multicast)
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(quint16(settings_.udpPort));
    // A group is joined on a socket bound to the group's address, so that
    // only its datagrams arrive.
    at.sin_addr = addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)).toLower());
        return;
    }
    if (multicast) {
        const QString problem = joinGroup(fd_, addr);
        if (!problem.isEmpty()) {
            fail(QStringLiteral("cannot join the group: ") + problem);
            return;
        }
        // An interface that comes up later (the network reached after the
        // program started) is joined once a minute's look finds it.
        auto* rejoin = new QTimer(this);
        connect(rejoin, &QTimer::timeout, this, [this, addr] { joinGroup(fd_, addr); });
        rejoin->start(kRejoinMs);
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WsjtxListener::readPending);
    tell();
}

void WsjtxListener::readPending() {
    // One byte more than the longest datagram taken, so that a longer one
    // shows (MSG_TRUNC gives its whole length).
    static char buffer[kMaxWsjtxDatagram + 1];
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_TRUNC);
        if (n < 0)
            return;
        if (n > kMaxWsjtxDatagram) {
            // The parser sees the length only: the bytes beyond were not kept.
            static const QByteArray longer(kMaxWsjtxDatagram + 1, '\0');
            take(QByteArrayView(longer));
            continue;
        }
        take(QByteArrayView(buffer, n));
    }
}

void WsjtxListener::take(QByteArrayView datagram) {
    const auto read = parseWsjtxDatagram(datagram);
    if (const auto* fault = std::get_if<WsjtxDatagramFault>(&read)) {
        if (!faultsSaid_.contains(int(*fault))) {
            faultsSaid_.insert(int(*fault));
            say(QStringLiteral("wsjtx datagram %1").arg(int(*fault)),
                QStringLiteral("%1: ignored %2; such datagrams are ignored from now on without a word")
                    .arg(name_, wsjtxFaultText(*fault)));
        }
        return;
    }
    const WsjtxMessage& m = std::get<WsjtxMessage>(read);
    silent_.removeOne(m.id);
    switch (m.kind) {
    case WsjtxMessage::Kind::Close: instances_.remove(m.id); break;
    case WsjtxMessage::Kind::Status: instances_[m.id] = {m.transmitting, monotonicMs(), ++datagramsHeard_}; break;
    case WsjtxMessage::Kind::Heartbeat:
    case WsjtxMessage::Kind::Other: {
        Instance& i = instances_[m.id];
        i.heardMs = monotonicMs();
        i.heardNumber = ++datagramsHeard_;
        break;
    }
    }
    keepWithinCap();
    tell();
    // Sent on every status, as each says whether it transmits now.
    if (m.kind == WsjtxMessage::Kind::Status || m.kind == WsjtxMessage::Kind::Close) {
        bool any = false;
        for (const Instance& i : std::as_const(instances_))
            any = any || i.transmitting;
        transmittingSaid_ = any;
        emit transmitting(any);
    }
    if (!instances_.isEmpty() && !expiry_->isActive())
        expiry_->start(int(kSilentMs / 2));
}

// An instance silent for a minute without its Close has gone away
// unannounced (crashed, or its computer off the network), perhaps in the
// middle of an over: until it is heard again the source does not answer, as
// a rig daemon that has gone away, so that the reminder is not stopped for
// want of transmissions nobody can see.
void WsjtxListener::expireSilent() {
    const qint64 now = monotonicMs();
    bool any = false;
    qint64 oldest = now;
    for (auto it = instances_.begin(); it != instances_.end();) {
        if (now - it->heardMs >= kSilentMs) {
            silent_.append(it.key());
            it = instances_.erase(it);
        } else {
            any = any || it->transmitting;
            oldest = std::min(oldest, it->heardMs);
            ++it;
        }
    }
    // The oldest kept; a peer making up ids cannot make the list grow.
    while (silent_.size() > kMaxSilentKept)
        silent_.removeFirst();
    tell();
    if (any != transmittingSaid_) {
        transmittingSaid_ = any;
        emit transmitting(any);
    }
    // Next when the longest silent instance has been silent for a minute.
    if (!instances_.isEmpty())
        expiry_->start(int(std::clamp(oldest + kSilentMs - now, qint64(1000), kSilentMs)));
}

void WsjtxListener::tellSilent() {
    QString what = shownText(silent_.first(), kShownIdLimit) + QStringLiteral(" went silent without closing");
    if (silent_.size() > 1)
        what += QStringLiteral(" (and %1 more)").arg(silent_.size() - 1);
    const QString text = name_ + QStringLiteral(": ") + what;
    if (text == said_)
        return;
    said_ = text;
    saidHearing_ = false;
    emit statusChanged(text, false);
}

// The instance heard longest ago gives way; one that transmits gives way
// only when all do, so a stream of new ids does not end a transmission.
void WsjtxListener::keepWithinCap() {
    while (instances_.size() > kMaxInstances) {
        auto oldest = instances_.end();
        for (bool transmittingToo : {false, true}) {
            for (auto it = instances_.begin(); it != instances_.end(); ++it)
                if ((transmittingToo || !it->transmitting)
                    && (oldest == instances_.end() || it->heardNumber < oldest->heardNumber))
                    oldest = it;
            if (oldest != instances_.end())
                break;
        }
        instances_.erase(oldest);
    }
}

// A change from "listening" to "hearing" and back is told at once; changes
// among the instances heard at most once a second.
void WsjtxListener::tell() {
    if (!silent_.isEmpty()) {
        tellSilent();
        return;
    }
    if (tellPace_->isActive() && saidHearing_ && !instances_.isEmpty()) {
        tellPending_ = true;
        return;
    }
    tellNow();
}

// "listening" until an instance is heard, then the instances by name; of
// more than a few, how many first (so that a cut to the status's length
// takes names, not the count), then the first few by name.
void WsjtxListener::tellNow() {
    tellPending_ = false;
    QString what = QStringLiteral("listening");
    if (!instances_.isEmpty()) {
        QStringList names;
        for (auto it = instances_.cbegin(); it != instances_.cend() && names.size() < kNamedInstances; ++it)
            names << shownText(it.key(), kShownIdLimit);
        what = QStringLiteral("hearing ");
        if (instances_.size() > names.size()) {
            what += QStringLiteral("%1 instances: ").arg(instances_.size());
            names << QStringLiteral("…");
        }
        what += names.join(QStringLiteral(", "));
    }
    const QString text = name_ + QStringLiteral(": ") + what;
    if (text == said_)
        return;
    said_ = text;
    saidHearing_ = !instances_.isEmpty();
    tellPace_->start();
    emit statusChanged(text, true);
}

} // namespace lumetick
