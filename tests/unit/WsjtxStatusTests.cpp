// SPDX-License-Identifier: GPL-3.0-or-later
// The datagrams of WSJT-X and JTDX, written here with Qt's own QDataStream
// at the stream versions of their schemas 2 (Qt 5.0) and 3 (Qt 5.2), as the
// programs write them, and the faults of datagrams that are not theirs.
#include "system/WsjtxStatus.h"

#include <QDataStream>
#include <QIODevice>

#include <functional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

using namespace lumetick;

namespace {

// Holds the parts of a status datagram that the cases vary; status() writes everything else as
// fixed values. With tail false, the datagram ends right after the transmitting flag.
struct Status {
    QByteArray id = "WSJT-X";
    bool txEnabled = true;
    bool transmitting = false;
    // The fields after "transmitting" that the newer versions send.
    bool tail = true;
};

// Schema 2 is written at stream version Qt 5.0 and every other schema at Qt 5.2. The schema 1 and
// schema 4 fault cases are therefore laid out like schema 3 and differ only in the schema number
// in the header.
QDataStream::Version streamVersion(quint32 schema) { return schema == 2 ? QDataStream::Qt_5_0 : QDataStream::Qt_5_2; }

// Writes the magic, the schema, the message type and the id, in that order. QDataStream writes the
// id as a 32-bit length followed by its bytes.
QByteArray header(QDataStream& out, quint32 schema, quint32 type, const QByteArray& id) {
    out << quint32(0xadbccbda) << schema << type << id;
    return {};
}

// Builds a message of type 1. After the header come fixed texts, then the two flags the parser
// reports on. The truncation test relies on tail false ending the bytes exactly after
// transmitting.
QByteArray status(quint32 schema, const Status& s) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(streamVersion(schema));
    header(out, schema, 1, s.id);
    out << quint64(14074000) << QByteArray("FT8") << QByteArray("DL1ABC") << QByteArray("-12") << QByteArray("FT8")
        << s.txEnabled << s.transmitting;
    // These later fields never change the expected result: cases with and without them expect the
    // same message.
    if (s.tail)
        out << false /*decoding*/ << quint32(1500) << quint32(1200) << QByteArray("K1XYZ") << QByteArray("FN42")
            << QByteArray("JO62") << false /*watchdog*/ << QByteArray() /*sub-mode, null*/ << false << quint8(0)
            << quint32(0xffffffff) << quint32(0xffffffff) << QByteArray("Default") << QByteArray("CQ K1XYZ FN42");
    return data;
}

// Builds any other message type: the header, then whatever the callback writes. With no callback,
// the datagram ends right after the id.
QByteArray message(quint32 schema, quint32 type, const QByteArray& id,
                   const std::function<void(QDataStream&)>& body = {}) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(streamVersion(schema));
    header(out, schema, type, id);
    if (body)
        body(out);
    return data;
}

using Result = std::variant<WsjtxMessage, WsjtxDatagramFault>;

// Reduces a result to one string, either the fault's text or the kind, id and transmitting flag,
// so that EXPECT_EQ compares just those and prints both sides readably.
std::string describe(const Result& r) {
    if (const auto* f = std::get_if<WsjtxDatagramFault>(&r))
        return "fault " + wsjtxFaultText(*f).toStdString();
    const auto& m = std::get<WsjtxMessage>(r);
    return "message kind " + std::to_string(int(m.kind)) + " id [" + m.id.toStdString() + "] transmitting "
           + (m.transmitting ? "yes" : "no");
}

// tx defaults to false, so heartbeat, close and other messages are expected with transmitting
// "no".
Result msg(WsjtxMessage::Kind kind, const char* id, bool tx = false) {
    return WsjtxMessage{kind, QString::fromUtf8(id), tx};
}

} // namespace

TEST(WsjtxStatus, ReadsTheMessagesAndNamesEachFault) {
    using K = WsjtxMessage::Kind;
    using F = WsjtxDatagramFault;
    // A valid header, then eight bytes, then a string length of 0x7fffffff with only three bytes
    // behind it. The claimed length runs far past the end of the datagram, so the parser must
    // answer Truncated.
    QByteArray hugeString = message(2, 1, "WSJT-X");
    hugeString += QByteArray::fromHex("00000000000d6c90") + QByteArray::fromHex("7fffffff") + "FT8";
    // QDataStream writes a null QByteArray differently from an empty one. The parser must still
    // accept it and give an empty id.
    QByteArray nullId = message(3, 0, QByteArray());
    QByteArray padded = status(3, {"WSJT-X", true, true, true});
    // Pads with zero bytes to exactly kMaxWsjtxDatagram. This case must still parse, so the limit
    // is inclusive and bytes after the known fields are ignored; tooLong is one byte more and must
    // be Oversized.
    padded.append(QByteArray(kMaxWsjtxDatagram - padded.size(), '\0'));
    QByteArray tooLong = padded + QByteArray(1, '\0');

    struct Case {
        const char* what;
        QByteArray data;
        Result expected;
    } cases[] = {
        {"status, schema 2, transmitting", status(2, {"WSJT-X", true, true, true}), msg(K::Status, "WSJT-X", true)},
        {"status, schema 3, receiving", status(3, {"JTDX - IC-7300", true, false, true}),
         msg(K::Status, "JTDX - IC-7300", false)},
        {"status of an old version, nothing after transmitting", status(2, {"WSJT-X", false, true, false}),
         msg(K::Status, "WSJT-X", true)},
        {"Tx enabled but not transmitting", status(3, {"WSJT-X", true, false, false}), msg(K::Status, "WSJT-X", false)},
        {"an id in UTF-8", status(3, {"WSJT-X \xc3\xa4\xe2\x80\x93 2", false, true, true}),
         msg(K::Status, "WSJT-X \xc3\xa4\xe2\x80\x93 2", true)},
        {"heartbeat", message(3, 0, "JTDX", [](QDataStream& o) { o << quint32(3) << QByteArray("2.2.159"); }),
         msg(K::Heartbeat, "JTDX")},
        {"heartbeat with a null id", nullId, msg(K::Heartbeat, "")},
        {"close", message(2, 6, "WSJT-X"), msg(K::Close, "WSJT-X")},
        {"decode: theirs, not read", message(2, 2, "WSJT-X", [](QDataStream& o) { o << true << quint32(5); }),
         msg(K::Other, "WSJT-X")},
        {"a status exactly as long as allowed", padded, msg(K::Status, "WSJT-X", true)},
        {"garbage", QByteArray("hello, is anybody transmitting?"), F::Foreign},
        {"empty", QByteArray(), F::Foreign},
        {"three bytes of the magic", QByteArray::fromHex("adbccb"), F::Foreign},
        {"the magic little-endian", QByteArray::fromHex("dacbbcad00000002000000010000000157"), F::Foreign},
        {"schema 1", message(1, 1, "WSJT-X"), F::UnknownSchema},
        {"schema 4", message(4, 0, "WSJT-X"), F::UnknownSchema},
        {"magic and schema only", QByteArray::fromHex("adbccbda00000002"), F::Truncated},
        {"the id longer than the datagram", QByteArray::fromHex("adbccbda0000000200000000000000ff5753"), F::Truncated},
        {"a string length of 2 GB", hugeString, F::Truncated},
        {"one byte over the limit", tooLong, F::Oversized},
        {"the largest UDP datagram", QByteArray(65507, '\x55'), F::Oversized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parseWsjtxDatagram(c.data)), describe(c.expected)) << c.what;
}

// Every datagram that ends before the "transmitting" flag is a truncated
// one, wherever it ends; one that ends just after it is whole.
TEST(WsjtxStatus, EveryCutBeforeTheTransmittingFlagIsTruncated) {
    for (quint32 schema : {2u, 3u}) {
        const QByteArray whole = status(schema, {"WSJT-X", true, true, false});
        ASSERT_EQ(describe(parseWsjtxDatagram(whole)), describe(msg(WsjtxMessage::Kind::Status, "WSJT-X", true)));
        // Cuts start at 4 bytes because anything shorter than the magic is Foreign, as the
        // three-byte case expects. Every longer cut up to one byte short of the whole must be
        // Truncated.
        for (qsizetype n = 4; n < whole.size(); ++n)
            EXPECT_EQ(describe(parseWsjtxDatagram(whole.left(n))), describe(WsjtxDatagramFault::Truncated))
                << "schema " << schema << ", " << n << " of " << whole.size() << " bytes";
    }
}
