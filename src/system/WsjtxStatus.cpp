// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/WsjtxStatus.h"

#include <optional>

namespace lumetick {

namespace {

// Reads QDataStream's encoding of the few types these messages use, never
// past the end: every read that would answers nothing.
class Reader {
public:
    explicit Reader(QByteArrayView data) : data_(data) {}

    std::optional<quint32> u32() {
        if (data_.size() - pos_ < 4)
            return std::nullopt;
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | quint8(data_[pos_ + i]);
        pos_ += 4;
        return v;
    }

    bool skip(qsizetype n) {
        if (n < 0 || data_.size() - pos_ < n)
            return false;
        pos_ += n;
        return true;
    }

    // A QByteArray: its length (0xffffffff for a null array) and its bytes.
    std::optional<QByteArrayView> bytes() {
        const auto length = u32();
        if (!length)
            return std::nullopt;
        if (*length == 0xffffffffu)
            return QByteArrayView();
        if (qsizetype(*length) > data_.size() - pos_)
            return std::nullopt;
        const QByteArrayView v = data_.sliced(pos_, qsizetype(*length));
        pos_ += qsizetype(*length);
        return v;
    }

    std::optional<bool> boolean() {
        if (data_.size() - pos_ < 1)
            return std::nullopt;
        return data_[pos_++] != 0;
    }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

} // namespace

std::variant<WsjtxMessage, WsjtxDatagramFault> parseWsjtxDatagram(QByteArrayView data) {
    if (data.size() > kMaxWsjtxDatagram)
        return WsjtxDatagramFault::Oversized;
    Reader in(data);
    const auto magic = in.u32();
    if (!magic)
        // Too short to carry even the magic: nothing says it is theirs.
        return WsjtxDatagramFault::Foreign;
    if (*magic != kWsjtxMagic)
        return WsjtxDatagramFault::Foreign;
    const auto schema = in.u32();
    if (!schema)
        return WsjtxDatagramFault::Truncated;
    if (*schema != 2 && *schema != 3)
        return WsjtxDatagramFault::UnknownSchema;
    const auto type = in.u32();
    const auto id = type ? in.bytes() : std::nullopt;
    if (!id)
        return WsjtxDatagramFault::Truncated;

    WsjtxMessage m;
    m.id = QString::fromUtf8(*id);
    switch (*type) {
    case 0: m.kind = WsjtxMessage::Kind::Heartbeat; return m;
    case 6: m.kind = WsjtxMessage::Kind::Close; return m;
    case 1: break;
    default: m.kind = WsjtxMessage::Kind::Other; return m;
    }
    // Status: dial frequency (quint64), mode, DX call, report, Tx mode
    // (utf8 each), Tx enabled, transmitting; the fields after it (decoding,
    // the offsets, the calls and grids, ...) vary with the version and are
    // not read.
    m.kind = WsjtxMessage::Kind::Status;
    if (!in.skip(8))
        return WsjtxDatagramFault::Truncated;
    for (int i = 0; i < 4; ++i)
        if (!in.bytes())
            return WsjtxDatagramFault::Truncated;
    const auto txEnabled = in.boolean();
    const auto transmitting = txEnabled ? in.boolean() : std::nullopt;
    if (!transmitting)
        return WsjtxDatagramFault::Truncated;
    m.transmitting = *transmitting;
    return m;
}

QString wsjtxFaultText(WsjtxDatagramFault fault) {
    switch (fault) {
    case WsjtxDatagramFault::Foreign: return QStringLiteral("not a WSJT-X message (no 0xadbccbda magic)");
    case WsjtxDatagramFault::UnknownSchema: return QStringLiteral("a WSJT-X message of a schema other than 2 or 3");
    case WsjtxDatagramFault::Truncated: return QStringLiteral("a WSJT-X message cut short");
    case WsjtxDatagramFault::Oversized: return QStringLiteral("a datagram longer than %1 bytes").arg(kMaxWsjtxDatagram);
    }
    return {};
}

} // namespace lumetick
