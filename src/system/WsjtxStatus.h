// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <variant>

namespace lumetick {

// The datagrams WSJT-X and JTDX send to their UDP server: a QDataStream
// (big-endian) of the magic 0xadbccbda, the schema, the message type and the
// sending instance's id, then the fields of that type. The program reads
// the Heartbeat (0), the Status (1, up to its "transmitting" flag) and the
// Close (6); every other type is valid and of no interest.
inline constexpr quint32 kWsjtxMagic = 0xadbccbda;
// Larger datagrams are not what these programs send (their longest, a logged
// contact's ADIF record, stays well below it).
inline constexpr qsizetype kMaxWsjtxDatagram = 16384;

struct WsjtxMessage {
    enum class Kind { Heartbeat, Status, Close, Other };
    Kind kind = Kind::Other;
    // The instance, as its configuration names it ("WSJT-X", "JTDX - IC-7300").
    QString id;
    // Status only: the transmitter is keyed.
    bool transmitting = false;

    bool operator==(const WsjtxMessage&) const = default;
};

// Why a datagram was not read: not from these programs (no magic), a schema
// other than 2 or 3, shorter than its fields, or longer than any they send.
enum class WsjtxDatagramFault { Foreign, UnknownSchema, Truncated, Oversized };

// What a datagram says, or why it says nothing.
std::variant<WsjtxMessage, WsjtxDatagramFault> parseWsjtxDatagram(QByteArrayView data);

// The fault in a few words, for the line on standard error.
QString wsjtxFaultText(WsjtxDatagramFault fault);

} // namespace lumetick
