// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/TransmitSettings.h"
#include "system/TransmitSource.h"
#include "system/WsjtxStatus.h"

#include <QMap>
#include <QSet>
#include <QStringList>

class QSocketNotifier;
class QTimer;

namespace lumetick {

// The UDP status of WSJT-X and JTDX, heard on an address and port (a
// unicast address, any, or a multicast group that it joins). Several
// instances may send to it; the station transmits while any of them says
// so. An instance that closes no longer counts; one silent for a minute
// (they send a heartbeat every 15 s) without its Close makes the source one
// that does not answer until it is heard again. A datagram that is not theirs,
// or not whole, is dropped with one line on standard error for each kind of
// fault, the first time it is seen. At most kMaxInstances are held (the one
// heard longest ago gives way to a new one), and the status counts them and
// names at most kNamedInstances, each cut short.
class WsjtxListener : public TransmitSource {
    Q_OBJECT
public:
    WsjtxListener(const TransmitSettings& settings, QObject* parent = nullptr);
    ~WsjtxListener() override;

    // Reads what a datagram says (the socket's handler, and tests).
    void take(QByteArrayView datagram);

    static constexpr int kMaxInstances = 16;
    static constexpr int kNamedInstances = 3;
    static constexpr int kShownIdLimit = 20;

private:
    void open();
    void readPending();
    void expireSilent();
    void keepWithinCap();
    void tell();
    void tellNow();
    void tellSilent();

    TransmitSettings settings_;
    QString name_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    QTimer* expiry_ = nullptr;
    // Changes of the status are told at most once a second: anyone on the
    // network can send a stream of new instance ids.
    QTimer* tellPace_ = nullptr;
    bool tellPending_ = false;
    bool saidHearing_ = false;
    // Each instance heard, with whether it transmits and when it last spoke
    // (the monotonic clock, ms).
    struct Instance {
        bool transmitting = false;
        qint64 heardMs = 0;
        // The number of the datagram last heard from it: which is the
        // oldest, where many come within one millisecond.
        quint64 heardNumber = 0;
    };
    quint64 datagramsHeard_ = 0;
    QMap<QString, Instance> instances_;
    // Instances that went silent without their Close, the longest silent first.
    QStringList silent_;
    QSet<int> faultsSaid_;
    QString said_;
    bool transmittingSaid_ = false;
};

} // namespace lumetick
