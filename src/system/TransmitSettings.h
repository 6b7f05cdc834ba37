// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumetick {

// Transmit detection as the operator set it: off by default; the source of
// the transmitter's state (Hamlib's rigctld or flrig, read over the network,
// or the UDP status of WSJT-X and JTDX), and how long without a transmission
// ends a contact.
struct TransmitSettings {
    enum class Source { Rigctld, Flrig, Wsjtx };

    static constexpr int kRigctldPort = 4532;
    static constexpr int kFlrigPort = 12345;
    static constexpr int kWsjtxPort = 2237;
    static constexpr int kDefaultIdleSeconds = 600;
    static constexpr int kMinIdleSeconds = 5;
    static constexpr int kMaxIdleSeconds = 24 * 3600;

    bool enabled = false;
    Source source = Source::Rigctld;
    // rigctld or flrig.
    QString rigHost = QStringLiteral("localhost");
    int rigPort = kRigctldPort;
    // WSJT-X / JTDX: the address to listen on (any, one of this machine's,
    // or a multicast group to join) and the port.
    QString udpAddress = QStringLiteral("0.0.0.0");
    int udpPort = kWsjtxPort;
    int idleSeconds = kDefaultIdleSeconds;

    bool operator==(const TransmitSettings&) const = default;
};

// The source as the operator knows it: "rigctld at localhost:4532",
// "flrig at radio:12345", "WSJT-X/JTDX on UDP port 2237",
// "WSJT-X/JTDX on UDP 239.255.0.1:2237". A long host or address is cut
// short, and a control character in it is shown escaped.
QString transmitSourceName(const TransmitSettings& s);
constexpr int kShownHostLimit = 32;

// The stored text of a source ("rigctld", "flrig", "wsjtx") and back; an
// unknown text reads as nothing.
QString transmitSourceText(TransmitSettings::Source source);
bool transmitSourceOfText(const QString& text, TransmitSettings::Source& source);

} // namespace lumetick
