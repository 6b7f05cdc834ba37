// SPDX-License-Identifier: GPL-3.0-or-later
// The UTC clock that follows the system zone: its text from the clock's own
// UTC time through both daylight-saving changes and at offsets the zone table
// lacks, the zone's name and offset as the dialog shows them, and the zone
// timer that writes the text on virtual time.
#include "model/UtcClock.h"
#include "model/ZoneClock.h"
#include "support/ManualClock.h"
#include "support/VirtualScheduler.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

// Failure messages show texts as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace lumetick;

namespace {
QTimeZone zoneNamed(const char* id) {
    const QTimeZone z(id);
    EXPECT_TRUE(z.isValid()) << id << " is not known to this system";
    return z;
}

// A moment given in UTC, as the clock reads it in zone `id`.
QDateTime reading(const char* id, const QString& utc) {
    QDateTime t = QDateTime::fromString(utc, Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t.toTimeZone(zoneNamed(id));
}
} // namespace

// Each row: the moment in UTC, the local time of day the clock shows in
// that zone then (which proves the reading really is in that zone and on
// that side of the change), and the UTC clock text.
TEST(SystemZoneClock, TextAcrossBothDaylightSavingChangesAndHalfHourZones) {
    struct Case {
        const char* zone;
        const char* utc;
        const char* local;
        const char* text;
    } cases[] = {
        // Berlin, winter: UTC+1.
        {"Europe/Berlin", "2026-12-12T09:15:00", "10:15:00", "9:15"},
        // The spring change: 01:59:59 CET is followed by 03:00:00 CEST.
        {"Europe/Berlin", "2026-03-29T00:59:59", "01:59:59", "0:59"},
        {"Europe/Berlin", "2026-03-29T01:00:00", "03:00:00", "1:00"},
        {"Europe/Berlin", "2026-03-29T01:30:00", "03:30:00", "1:30"},
        // Summer: UTC+2.
        {"Europe/Berlin", "2026-07-01T10:00:00", "12:00:00", "10:00"},
        // The autumn change: 02:00 to 02:59 local come twice, an hour apart in UTC.
        {"Europe/Berlin", "2026-10-25T00:30:00", "02:30:00", "0:30"},
        {"Europe/Berlin", "2026-10-25T00:59:59", "02:59:59", "0:59"},
        {"Europe/Berlin", "2026-10-25T01:00:00", "02:00:00", "1:00"},
        {"Europe/Berlin", "2026-10-25T01:30:00", "02:30:00", "1:30"},
        {"Europe/Berlin", "2026-10-25T02:00:00", "03:00:00", "2:00"},
        // Kolkata, half an hour off the table's whole hours: UTC+5:30 all year.
        {"Asia/Kolkata", "2026-12-12T04:45:00", "10:15:00", "4:45"},
        {"Asia/Kolkata", "2026-07-01T04:45:00", "10:15:00", "4:45"},
        {"Asia/Kolkata", "2026-12-11T23:59:59", "05:29:59", "23:59"},
        {"Asia/Kolkata", "2026-12-12T00:00:00", "05:30:00", "0:00"},
        // Offsets the table lacks: +5:45, +13, +14, -3:30.
        {"Asia/Kathmandu", "2026-12-12T04:30:00", "10:15:00", "4:30"},
        {"Pacific/Tongatapu", "2026-12-12T21:15:00", "10:15:00", "21:15"},
        {"Pacific/Kiritimati", "2026-12-12T20:15:00", "10:15:00", "20:15"},
        {"America/St_Johns", "2026-12-12T13:45:00", "10:15:00", "13:45"},
        {"UTC", "2026-12-12T09:05:59", "09:05:59", "9:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        const QDateTime now = reading(c.zone, QString::fromLatin1(c.utc));
        EXPECT_EQ(now.time().toString(QStringLiteral("HH:mm:ss")), QString::fromLatin1(c.local));
        EXPECT_EQ(utcClockText(now), QString::fromLatin1(c.text));
        // Milliseconds are dropped with the seconds.
        EXPECT_EQ(utcClockText(now.addMSecs(999)), QString::fromLatin1(c.text));
    }
}

// The same moment read in local time, the way the system clock reads it:
// whatever the process's zone, the text is that moment's UTC.
TEST(SystemZoneClock, LocalReadingsGiveTheSameText) {
    QDateTime utc(QDate(2026, 7, 1), QTime(4, 45, 30), QTimeZone::utc());
    EXPECT_EQ(utcClockText(utc.toLocalTime()), QStringLiteral("4:45"));
    EXPECT_EQ(utcClockText(utc), QStringLiteral("4:45"));
}

TEST(SystemZoneClock, ZoneNameAndOffsetAsTheDialogShowsThem) {
    struct Case {
        const char* zone;
        const char* utc;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", "2026-12-12T09:15:00", "Europe/Berlin\nUTC+1:00 (CET)"},
        {"Europe/Berlin", "2026-07-01T10:00:00", "Europe/Berlin\nUTC+2:00 (CEST)"},
        {"Asia/Kolkata", "2026-12-12T04:45:00", "Asia/Kolkata\nUTC+5:30 (IST)"},
        // An abbreviation that only repeats the offset is left out.
        {"Asia/Kathmandu", "2026-12-12T04:30:00", "Asia/Kathmandu\nUTC+5:45"},
        {"Pacific/Kiritimati", "2026-12-12T20:15:00", "Pacific/Kiritimati\nUTC+14:00"},
        {"America/St_Johns", "2026-12-12T13:45:00", "America/St_Johns\nUTC-3:30 (NST)"},
        {"America/New_York", "2026-07-01T12:00:00", "America/New_York\nUTC-4:00 (EDT)"},
        {"UTC", "2026-12-12T09:00:00", "UTC\nUTC+0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        EXPECT_EQ(systemZoneText(reading(c.zone, QString::fromLatin1(c.utc))), QString::fromLatin1(c.text));
    }
}

namespace {
// A zone clock on virtual time, recording every text it writes.
struct ZoneClockRun {
    explicit ZoneClockRun(const QDateTime& start) : clock(start), scheduler(clock), zone(clock, scheduler) {
        QObject::connect(&zone, &ZoneClock::utcTextChanged, [this](const QString& t) {
            texts.push_back(t);
            localAt.push_back(clock.now().time().toString(QStringLiteral("HH:mm:ss")));
        });
    }
    ManualClock clock;
    VirtualScheduler scheduler;
    ZoneClock zone;
    std::vector<QString> texts;
    std::vector<QString> localAt;
};

std::vector<QString> strings(std::initializer_list<const char*> list) {
    std::vector<QString> v;
    for (const char* s : list)
        v.push_back(QString::fromLatin1(s));
    return v;
}
} // namespace

// Over the spring change in Berlin the local clock jumps from 01:59:59 to
// 03:00:00; the UTC clock goes on minute by minute. The fixed zone of UTC+1
// (HoursToUtc -1) would show 2:00 after the jump.
TEST(SystemZoneClock, TheZoneTimerFollowsTheSpringChange) {
    ZoneClockRun r(reading("Europe/Berlin", QStringLiteral("2026-03-29T00:58:10")));
    r.zone.restore(QStringLiteral("14")); // one hour ahead of UTC, fixed
    r.zone.setFollowSystemZone(true);
    EXPECT_TRUE(r.zone.followsSystemZone());
    EXPECT_EQ(r.zone.utcText(), QStringLiteral("0:58")) << "switching it on updates the text at once";
    r.scheduler.runFor(2 * 60 * 1000);
    EXPECT_EQ(r.texts, strings({"0:58", "0:59", "1:00"}));
    EXPECT_EQ(r.localAt, strings({"01:58:10", "01:59:00", "03:00:00"}));
    EXPECT_EQ(r.zone.zone(), std::optional<ZoneIndex>(14)) << "the chosen zone is kept";

    // Stopping to follow goes back to the fixed zone: local time plus one hour less.
    r.zone.setFollowSystemZone(false);
    EXPECT_EQ(r.zone.utcText(), QStringLiteral("2:00"));
}

// Over the autumn change the local clock goes through 02:00 to 02:59 twice;
// the UTC clock runs straight through both.
TEST(SystemZoneClock, TheZoneTimerFollowsTheAutumnChange) {
    ZoneClockRun r(reading("Europe/Berlin", QStringLiteral("2026-10-25T00:58:00")));
    r.zone.setFollowSystemZone(true);
    r.scheduler.runFor(4 * 60 * 1000);
    EXPECT_EQ(r.texts, strings({"0:58", "0:59", "1:00", "1:01", "1:02"}));
    EXPECT_EQ(r.localAt, strings({"02:58:00", "02:59:00", "02:00:00", "02:01:00", "02:02:00"}));
}

// Kolkata, +5:30: the text is half an hour off the local minute.
TEST(SystemZoneClock, TheZoneTimerInAHalfHourZone) {
    ZoneClockRun r(reading("Asia/Kolkata", QStringLiteral("2026-12-11T23:58:30")));
    r.zone.setFollowSystemZone(true);
    EXPECT_EQ(r.localAt, strings({"05:28:30"}));
    r.scheduler.runFor(2 * 60 * 1000);
    EXPECT_EQ(r.texts, strings({"23:58", "23:59", "0:00"}));
    EXPECT_EQ(r.localAt.back(), QStringLiteral("05:30:00"));
    EXPECT_TRUE(r.zone.timer().isEnabled()) << "the timer runs with no zone chosen";
}

// Stopping to follow with no zone chosen leaves nothing to show: the text
// is emptied and the timer stops, as before any zone was chosen.
TEST(SystemZoneClock, StoppingWithNoZoneChosenEmptiesTheText) {
    ZoneClockRun r(reading("Asia/Kolkata", QStringLiteral("2026-12-12T04:45:00")));
    r.zone.restore(QString());
    EXPECT_FALSE(r.zone.timer().isEnabled());
    r.zone.setFollowSystemZone(true);
    EXPECT_TRUE(r.zone.timer().isEnabled());
    r.zone.setFollowSystemZone(false);
    EXPECT_FALSE(r.zone.timer().isEnabled());
    EXPECT_EQ(r.texts, strings({"4:45", ""}));
    // Choosing a zone while following changes nothing shown.
    r.zone.setFollowSystemZone(true);
    r.zone.select(13);
    r.scheduler.runFor(1000);
    EXPECT_EQ(r.zone.utcText(), QStringLiteral("4:45"));
}
