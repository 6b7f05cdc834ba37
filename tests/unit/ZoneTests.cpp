// SPDX-License-Identifier: GPL-3.0-or-later
// The zone table, the zone a stored text selects, and the UTC clock text.
#include "model/UtcClock.h"
#include "model/ZoneTable.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

#include <gtest/gtest.h>

// Failure messages show texts as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace lumetick;

namespace {
// The table's texts are plain char strings, read here as Latin-1.
QString listText(int k) { return QString::fromLatin1(ZoneTable[k].ListText); }
QString description(int k) { return QString::fromLatin1(ZoneTable[k].Description); }
QString timerName(int k) { return QString::fromLatin1(ZoneTable[k].TimerName); }

// The number of hours as the texts write it: "11", "3.5".
QString hoursText(double h) { return QString::number(std::abs(h), 'g', 4); }
} // namespace

// Every text follows from the zone's offset by the naming rules; a typo in
// any of the 87 texts breaks one of them.
TEST(ZoneTable, TextsFollowFromTheOffsets) {
    // Only the first eight entries are given, so zones 8 and up get nullptr as well and carry no
    // place suffix. Zone 0 has none either, so only zones 1 to 7 do.
    const char* const places[kZoneCount] = {nullptr,   "Hawaii",  "Alaska ST", "PST-Alaska DT",
                                            "MST-PDT", "CST-MDT", "EST-CDT",   "AST-EDT"};
    for (int k = 0; k < kZoneCount; ++k) {
        SCOPED_TRACE(k);
        const double h = ZoneTable[k].HoursToUtc;
        EXPECT_EQ(ZoneTable[k].Index, k);
        // With 'g' and 4 digits: 11 gives "11", 3.5 gives "3.5", and -10.5 gives "10.5", since the
        // sign is dropped by abs.
        const QString n = hoursText(h);
        // "Hour" is singular only for exactly one hour, as in zones 12 and 14.
        const QString unit = std::abs(h) == 1 ? QStringLiteral("Hour") : QStringLiteral("Hours");
        QString list, desc, timer;
        // A positive offset is read as behind UTC. For h = 3.5 this builds "+3.5 Hours to UTC",
        // "3.5 Hours Behind UTC Time" and "tmr3_5Behind", with the dot turned into an underscore.
        if (h > 0) {
            list = QStringLiteral("+%1 %2 to UTC").arg(n, unit);
            desc = QStringLiteral("%1 %2 Behind UTC Time").arg(n, unit);
            timer = QStringLiteral("tmr%1Behind").arg(QString(n).replace(u'.', u'_'));
        } else if (h < 0) {
            list = QStringLiteral("-%1 %2 from UTC").arg(n, unit);
            desc = QStringLiteral("%1 %2 Before UTC Time").arg(n, unit);
            timer = QStringLiteral("tmr%1Before").arg(QString(n).replace(u'.', u'_'));
        } else {
            // The zero-offset zone (index 13) uses fixed texts rather than ones built from n.
            list = QStringLiteral("00 Hours to UTC, GMT");
            desc = QStringLiteral("00 Hours To UTC Time");
            timer = QStringLiteral("tmrGMT");
        }
        // The suffix is set off by a semicolon and two spaces.
        if (places[k])
            list += QStringLiteral(";  ") + QString::fromLatin1(places[k]);
        EXPECT_EQ(listText(k), list);
        EXPECT_EQ(description(k), desc);
        EXPECT_EQ(timerName(k), timer);
    }
}

TEST(ZoneTable, OffsetsRunFromElevenBehindToTwelveAhead) {
    const double offsets[kZoneCount] = {11, 10, 9,  8,  7,  6,  5,  4,  3.5,  3,   2.5,   2,   1,     0,  -1,
                                        -2, -3, -4, -5, -6, -7, -8, -9, -9.5, -10, -10.5, -11, -11.5, -12};
    QSet<QString> names;
    for (int k = 0; k < kZoneCount; ++k) {
        EXPECT_EQ(ZoneTable[k].HoursToUtc, offsets[k]) << k;
        names.insert(timerName(k));
    }
    // The set holds kZoneCount names only if no two zones share a timer name.
    EXPECT_EQ(names.size(), kZoneCount) << "timer names are unique";
    // The five half-hour zones.
    QList<int> half;
    for (int k = 0; k < kZoneCount; ++k)
        if (ZoneTable[k].HoursToUtc != std::floor(ZoneTable[k].HoursToUtc))
            half.push_back(k);
    EXPECT_EQ(half, (QList<int>{8, 10, 23, 25, 27}));
}

TEST(ZoneTable, TheExamplesReadAsGiven) {
    EXPECT_EQ(listText(0), QStringLiteral("+11 Hours to UTC"));
    EXPECT_EQ(listText(28), QStringLiteral("-12 Hours from UTC"));
    EXPECT_EQ(listText(13), QStringLiteral("00 Hours to UTC, GMT"));
    EXPECT_EQ(description(13), QStringLiteral("00 Hours To UTC Time"));
    EXPECT_EQ(listText(3), QStringLiteral("+8 Hours to UTC;  PST-Alaska DT"));
    EXPECT_EQ(listText(6), QStringLiteral("+5 Hours to UTC;  EST-CDT"));
    EXPECT_EQ(description(6), QStringLiteral("5 Hours Behind UTC Time"));
    EXPECT_EQ(listText(12), QStringLiteral("+1 Hour to UTC"));
    EXPECT_EQ(description(14), QStringLiteral("1 Hour Before UTC Time"));
    EXPECT_EQ(timerName(8), QStringLiteral("tmr3_5Behind"));
    EXPECT_EQ(timerName(25), QStringLiteral("tmr10_5Before"));
}

TEST(ZoneTable, ShiftIsTheOffsetModuloADay) {
    // The shift is the offset taken modulo 24 hours, so it always lies in [0, 24). For example, -1
    // becomes 23 (82800 s) and -9.5 becomes 14.5 (52200 s).
    const double addedHours[kZoneCount] = {11, 10, 9,  8,  7,  6,  5,  4,  3.5,  3,  2.5,  2,  1,    0, 23,
                                           22, 21, 20, 19, 18, 17, 16, 15, 14.5, 14, 13.5, 13, 12.5, 12};
    for (int k = 0; k < kZoneCount; ++k)
        EXPECT_EQ(zoneShiftSeconds(ZoneTable[k]), int(addedHours[k] * 3600)) << k;
}

TEST(ZoneTable, WhichZoneAStoredTextSelects) {
    struct Case {
        const char* text;
        std::optional<int> zone;
    } cases[] = {
        {"8", 8},     {"28", 28},  {"0", 0},     {"13", 13},  {"29", {}},  {"-1", {}},
        {"abc", {}},  {"", {}},    {" ", {}},    {" 8 ", 8},  {"08", 8},   {"8.0", 8},
        {"+8", 8},    {"8.5", {}}, {"8abc", {}}, {"8 8", {}}, {"1,3", {}}, {"28.0001", {}},
        {"-0.5", {}}, {"nan", {}}, {"inf", {}},  {"1e1", 10}, {"100", {}}, {"99999999999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectedZone(QString::fromLatin1(c.text)), c.zone) << '"' << c.text << '"';
}

// Examples and edge cases of the UTC clock, each at one local reading.
TEST(UtcClock, Examples) {
    struct Case {
        QTime local;
        int zone;
        const char* text;
    } cases[] = {
        {QTime(9, 7, 45), 13, "9:07"},
        {QTime(21, 45, 0), 6, "2:45"},
        {QTime(0, 30, 0), 14, "23:30"},
        {QTime(10, 15, 0), 8, "13:45"},
        {QTime(10, 35, 0), 8, "14:05"},
        {QTime(10, 45, 0), 8, "14:15"},
        {QTime(10, 15, 0), 23, "0:45"},
        {QTime(10, 45, 0), 23, "1:15"},
        {QTime(10, 31, 0), 25, "0:01"},
        // Seconds are dropped, not rounded.
        {QTime(9, 5, 59), 13, "9:05"},
        {QTime(9, 5, 59, 999), 13, "9:05"},
        {QTime(9, 6, 0), 13, "9:06"},
        {QTime(0, 0, 0), 13, "0:00"},
        {QTime(23, 59, 59), 13, "23:59"},
        {QTime(23, 30, 0), 12, "0:30"},
        {QTime(12, 0, 0), 28, "0:00"},
        {QTime(11, 59, 0), 28, "23:59"},
        {QTime(10, 29, 0), 10, "12:59"},
        {QTime(10, 30, 0), 10, "13:00"},
        {QTime(10, 39, 0), 10, "13:09"},
        {QTime(10, 40, 0), 10, "13:10"},
        {QTime(0, 10, 0), 27, "12:40"},
        {QTime(0, 40, 0), 27, "13:10"},
        {QTime(23, 59, 59), 0, "10:59"},
        {QTime(13, 0, 0), 0, "0:00"},
        {QTime(0, 0, 0), 14, "23:00"},
        {QTime(0, 29, 59), 23, "14:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utcClockText(c.local, ZoneTable[c.zone]), QString::fromLatin1(c.text))
            << c.local.toString("HH:mm:ss.zzz").toStdString() << " zone " << c.zone;
}

// Every zone at every minute of a day, at the first and the last second of
// the minute, against UTC worked out on dates: local time on a day, moved
// by the offset, and the time of day of wherever that lands.
TEST(UtcClock, EveryZoneAtEveryMinuteOfADay) {
    // Local time is treated as UTC on a fixed day, and QDateTime adds the offset. QDateTime thus
    // handles the wrap across midnight, so the expected value does not reuse utcClockText's own
    // arithmetic.
    const QDate day(2026, 12, 12);
    int checked = 0;
    for (const ZoneEntry& z : ZoneTable) {
        // The conversion is exact because every offset is a whole number of half hours, that is, a
        // multiple of 1800 s.
        const qint64 offsetSeconds = qint64(z.HoursToUtc * 3600);
        for (int minute = 0; minute < 24 * 60; ++minute) {
            // Checking both the first and the last second of each minute shows that seconds never
            // push the minute forward.
            for (int second : {0, 59}) {
                const QTime local(minute / 60, minute % 60, second);
                const QTime utc = QDateTime(day, local, Qt::UTC).addSecs(offsetSeconds).time();
                const QString expected =
                    QStringLiteral("%1:%2").arg(utc.hour()).arg(utc.minute(), 2, 10, QLatin1Char('0'));
                // ASSERT stops at the first mismatch instead of reporting up to 83520 failures.
                ASSERT_EQ(utcClockText(local, z), expected)
                    << "zone " << z.Index << " at " << local.toString().toStdString();
                ++checked;
            }
        }
    }
    // 29 zones × 1440 minutes × 2 seconds = 83520, which confirms that every loop ran in full.
    EXPECT_EQ(checked, 29 * 1440 * 2);
}

// In a half-hour zone the separator reads ":0" exactly while the local
// minute is 30 to 39; in a whole-hour zone while it is 0 to 9.
TEST(UtcClock, WhereTheMinuteNeedsALeadingZero) {
    for (const ZoneEntry& z : ZoneTable) {
        // A half-hour zone moves the minute by 30, so the UTC minute is (m + 30) mod 60. That is 0
        // to 9 exactly when m is 30 to 39; for example, zone 8 at minute 35 reads ":05".
        const bool half = z.HoursToUtc != std::floor(z.HoursToUtc);
        for (int m = 0; m < 60; ++m) {
            const QString t = utcClockText(QTime(10, m, 30), z);
            // The first character after the colon is the tens digit of the minute.
            const bool zero = t.mid(t.indexOf(u':') + 1, 1) == QLatin1String("0");
            EXPECT_EQ(zero, half ? (m >= 30 && m <= 39) : (m <= 9)) << z.Index << " " << m << " " << t.toStdString();
        }
    }
}
