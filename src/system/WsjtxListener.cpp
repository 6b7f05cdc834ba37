// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/WsjtxListener.h"

#include "system/Say.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumetick {

namespace {
constexpr int kRetryMs = 5000;
// Three heartbeats missed.
constexpr qint64 kSilentMs = 60000;
constexpr int kTellPaceMs = 1000;

qint64 monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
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
            tellNow();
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
        ip_mreq join{};
        join.imr_multiaddr = addr;
        join.imr_interface.s_addr = htonl(INADDR_ANY);
        if (setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
            fail(QStringLiteral("cannot join the group: ") + QString::fromLocal8Bit(std::strerror(errno)).toLower());
            return;
        }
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

void WsjtxListener::expireSilent() {
    const qint64 now = monotonicMs();
    bool any = false;
    for (auto it = instances_.begin(); it != instances_.end();) {
        if (now - it->heardMs >= kSilentMs) {
            it = instances_.erase(it);
        } else {
            any = any || it->transmitting;
            ++it;
        }
    }
    tell();
    if (any != transmittingSaid_) {
        transmittingSaid_ = any;
        emit transmitting(any);
    }
    if (!instances_.isEmpty())
        expiry_->start(int(kSilentMs / 2));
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
