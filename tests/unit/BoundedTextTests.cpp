// SPDX-License-Identifier: GPL-3.0-or-later
// What a peer or a file can put on a line the operator reads: escaped,
// short, and on standard error a few lines per cause, whatever comes.
#include "system/Say.h"
#include "system/WsjtxListener.h"

#include <QDataStream>
#include <QIODevice>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lumetick;

TEST(BoundedText, ControlCharactersAndDirectionChangesAreShownEscaped) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("rigctld at shack:4532"), QStringLiteral("rigctld at shack:4532")},
        {QStringLiteral("\x1b]2;owned\x07"), QStringLiteral("\\e]2;owned\\x07")},
        {QStringLiteral("two\nlines\r\tand"), QStringLiteral("two\\nlines\\r\\tand")},
        {QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\x9b2J")},
        {QStringLiteral("DEL\x7f"), QStringLiteral("DEL\\x7f")},
        {QStringLiteral("abc") + QChar(0x202e) + QStringLiteral("fed"), QStringLiteral("abc\\u202efed")},
        {QStringLiteral("line") + QChar(0x2028), QStringLiteral("line\\u2028")},
        {QStringLiteral("Grüße, 73 de DL1ABC \\ ok"), QStringLiteral("Grüße, 73 de DL1ABC \\ ok")},
        {QStringLiteral("radio \U0001F4FB"), QStringLiteral("radio \U0001F4FB")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printableText(c.in), c.out) << c.in.toStdString();
}

TEST(BoundedText, ALongTextIsCutWithAnEllipsisAndNeverSplitsACharacter) {
    EXPECT_EQ(shownText(QStringLiteral("short"), 10), QStringLiteral("short"));
    EXPECT_EQ(shownText(QStringLiteral("0123456789"), 10), QStringLiteral("0123456789"));
    EXPECT_EQ(shownText(QStringLiteral("0123456789A"), 10), QStringLiteral("012345678…"));
    EXPECT_EQ(shownText(QString(100000, QLatin1Char('x')), 60).size(), 60);
    // Escapes count where they are shown, and are never cut in two.
    EXPECT_EQ(shownText(QString(20, QChar(0x1b)), 10), QStringLiteral("\\e\\e\\e\\e…"));
    // A character outside the basic plane is two UTF-16 units: the cut
    // falls before it, not inside it.
    const QString stars = QStringLiteral("\U0001F31F\U0001F31F\U0001F31F\U0001F31F\U0001F31F");
    const QString cut = shownText(stars, 4);
    EXPECT_FALSE(cut.contains(QChar(0xfffd)));
    for (qsizetype i = 0; i + 1 < cut.size(); ++i)
        if (cut[i].isHighSurrogate())
            EXPECT_TRUE(cut[i + 1].isLowSurrogate()) << "split at " << i;
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
}

namespace {
struct SayFixture : ::testing::Test {
    qint64 nowMs = 1000;
    QList<QByteArray> lines;
    Say say{[this] { return nowMs; }, [this](const QByteArray& l) { lines << l; }};
};
} // namespace

// A cause said again and again: the first few lines, then a count with the
// next line after the minute; other causes are not held back by it.
TEST_F(SayFixture, RepeatsOfACauseWithinAMinuteAreCountedNotPrinted) {
    for (int i = 0; i < 1000; ++i) {
        say.line(QStringLiteral("flood"), QStringLiteral("heard %1").arg(i));
        nowMs += 10;
    }
    ASSERT_EQ(lines.size(), Say::kBurst);
    EXPECT_EQ(lines[0], QByteArray("lumetick: heard 0"));
    say.line(QStringLiteral("other"), QStringLiteral("a cause of its own"));
    EXPECT_EQ(lines.size(), Say::kBurst + 1);
    nowMs += Say::kWindowMs;
    say.line(QStringLiteral("flood"), QStringLiteral("heard again"));
    ASSERT_EQ(lines.size(), Say::kBurst + 2);
    EXPECT_EQ(lines.last(), QByteArray("lumetick: heard again (997 more like this were not printed)"));
}

TEST_F(SayFixture, ALineIsEscapedAndCutAndTheCausesAreBounded) {
    say.line(QStringLiteral("host"), QStringLiteral("rigctld at \x1b]2;x\x07:4532: host not found"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QByteArray("lumetick: rigctld at \\e]2;x\\x07:4532: host not found"));
    say.line(QStringLiteral("long"), QString(1 << 20, QLatin1Char('y')));
    EXPECT_LE(QString::fromLocal8Bit(lines.last()).size(), int(sizeof "lumetick: ") + kSaidLineLimit);
    // A program that named a new cause for every line would still print a
    // bounded number of them.
    lines.clear();
    for (int i = 0; i < 100000; ++i)
        say.line(QStringLiteral("cause %1").arg(i), QStringLiteral("line %1").arg(i));
    EXPECT_LE(lines.size(), Say::kMaxCauses + Say::kBurst);
}

namespace {
QByteArray heartbeat(const QByteArray& id) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_2);
    out << quint32(0xadbccbda) << quint32(3) << quint32(0) << id << quint32(3) << QByteArray("2.6.1") << QByteArray();
    return data;
}
QByteArray status(const QByteArray& id, bool transmitting) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_2);
    out << quint32(0xadbccbda) << quint32(3) << quint32(1) << id << quint64(14074000) << QByteArray("FT8")
        << QByteArray("DL1ABC") << QByteArray("-12") << QByteArray("FT8") << true << transmitting;
    return data;
}
TransmitSettings wsjtxOnUnusedPort() {
    TransmitSettings s;
    s.source = TransmitSettings::Source::Wsjtx;
    s.udpAddress = QStringLiteral("127.0.0.1");
    s.udpPort = 9; // never opened: the listener opens its socket from the event loop
    return s;
}
} // namespace

// A hundred thousand instances, each heard once: the status is told at
// once and then held to its pace, counts the instances held and names a
// few of the latest.
TEST(WsjtxBound, ANewIdForEveryHeartbeatIsCappedAndCounted) {
    WsjtxListener listener(wsjtxOnUnusedPort());
    QSignalSpy told(&listener, &TransmitSource::statusChanged);
    for (int i = 0; i < 100000; ++i)
        listener.take(heartbeat(QByteArray::number(i).rightJustified(6, '0') + QByteArray(20, 'x')));
    ASSERT_EQ(told.size(), 1) << "told for every new id";
    EXPECT_EQ(told[0][0].toString(), QStringLiteral("WSJT-X/JTDX on UDP 127.0.0.1:9: hearing 000000xxxxxxxxxxxxx…"));
    // The pace lets the latest through: the sixteen heard last.
    told.clear();
    ASSERT_TRUE(told.wait(5000));
    EXPECT_EQ(told.last()[0].toString(),
              QStringLiteral("WSJT-X/JTDX on UDP 127.0.0.1:9: hearing 16 instances: 099984xxxxxxxxxxxxx…, "
                             "099985xxxxxxxxxxxxx…, 099986xxxxxxxxxxxxx…, …"));
}

// A stream of new ids never pushes out an instance that transmits.
TEST(WsjtxBound, AFloodDoesNotEndATransmission) {
    WsjtxListener listener(wsjtxOnUnusedPort());
    QSignalSpy transmitting(&listener, &TransmitSource::transmitting);
    listener.take(status("WSJT-X", true));
    for (int i = 0; i < 1000; ++i)
        listener.take(heartbeat("flood-" + QByteArray::number(i)));
    listener.take(status("JTDX", false));
    ASSERT_FALSE(transmitting.isEmpty());
    EXPECT_TRUE(transmitting.last()[0].toBool()) << "the transmitting instance was dropped";
}
