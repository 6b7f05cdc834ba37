// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder and the announcement across the changes of daylight-saving
// time of the system's zone (these tests run in Europe/Berlin).
#include "model/AlarmRules.h"
#include "support/TestPlatform.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
struct DstCase {
    const char* name;
    QDateTime start;     // local time, an hour before the change
    int wallJumpMinutes; // what the wall clock does at the change (for the record)
};
} // namespace

TEST(Dst, TheReminderNeverStallsForGoodAndTheAnnouncementKeepsItsSecond) {
    ASSERT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200) << "runs in Europe/Berlin";
    const DstCase cases[] = {
        {"spring forward", QDateTime(QDate(2026, 3, 29), QTime(1, 3, 20)), +60},
        {"fall back", QDateTime(QDate(2026, 10, 25), QTime(1, 3, 20)), -60},
    };
    for (const DstCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.start);
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemSilent")->setChecked(false);
        h.sound.lengthMs = 2000;
        h.model().reminder().toggle();
        h.runFor(5 * 3600 * 1000LL);
        std::vector<PlayedSound> reminders, announcements;
        for (const PlayedSound& p : h.sound.played)
            (p.title == QStringLiteral("WWV Announcement") ? announcements : reminders).push_back(p);
        for (const PlayedSound& p : h.sound.played) {
            if (p.title == QStringLiteral("WWV Announcement")) {
                EXPECT_EQ(p.at.time().minute(), 16) << p.at.toString(Qt::ISODate).toStdString();
                EXPECT_EQ(p.at.time().second(), 59);
            } else {
                EXPECT_EQ(p.at.time().second(), 1) << p.at.toString(Qt::ISODate).toStdString();
            }
        }
        // Five hours of real time pass five hh:16:59 either way: spring
        // forward skips the hour 02 that never comes at :16; fall back has
        // 02:16:59 twice and ends an hour earlier on the wall clock.
        EXPECT_EQ(int(announcements.size()), 5) << soundTimes(announcements);
        // The reminder goes on after the change: alarms in the last hour.
        ASSERT_FALSE(reminders.empty());
        EXPECT_GE(reminders.back().at, h.clock.now().addSecs(-11 * 60)) << "still cycling at the end";
        // Gaps between alarms: ten minutes, except once around the change
        // (a jump forward starts a new cycle; a jump back waits until the
        // count is 0 again).
        int longGaps = 0;
        for (size_t i = 1; i < reminders.size(); ++i)
            if (reminders[i - 1].at.secsTo(reminders[i].at) > 601)
                ++longGaps;
        EXPECT_LE(longGaps, 1);
    }
}

namespace {
// Berlin local time from the instant `minutes` after `base`.
QDateTime after(const QDateTime& base, int minutes, int seconds = 0) { return base.addSecs(minutes * 60 + seconds); }
} // namespace

TEST(Dst, ElapsedMinutesFollowTheTimeLineAcrossAChangeOfOffset) {
    // 01:55:30 local, an hour and a bit before each change.
    const QDateTime springBase(QDate(2026, 3, 29), QTime(1, 55, 30));
    const QDateTime fallBase(QDate(2026, 10, 25), QTime(1, 55, 30));
    ASSERT_NE(springBase.offsetFromUtc(), after(springBase, 10).offsetFromUtc()) << "runs in Europe/Berlin";
    ASSERT_NE(fallBase.offsetFromUtc(), after(fallBase, 70).offsetFromUtc()) << "runs in Europe/Berlin";
    struct Case {
        const char* name;
        QDateTime start, now;
        qint64 elapsed;
    } cases[] = {
        // Spring forward: 01:55:30 CET, the wall clock jumps from 02:00 to 03:00.
        {"spring, before the change", springBase, after(springBase, 4, 29), 4},
        {"spring, across it", springBase, after(springBase, 9, 29), 9}, // 03:04:59 on the wall
        {"spring, alarm minute", springBase, after(springBase, 9, 31), 10},
        {"spring, an hour on", springBase, after(springBase, 60, 0), 60},
        // Fall back: 02:55:30 CEST, the wall clock goes from 03:00 back to 02:00.
        {"fall, across it", after(fallBase, 60), after(fallBase, 69, 29), 9}, // 02:04:59 on the wall
        {"fall, alarm minute", after(fallBase, 60), after(fallBase, 69, 31), 10},
        {"fall, the repeated hour", after(fallBase, 60), after(fallBase, 120, 0), 60},
        // The same offset at both ends: local minute boundaries, as ever.
        {"summer", after(fallBase, -60 * 24), after(fallBase, -60 * 24 + 9, 29), 9},
        {"clock set back", after(fallBase, 60), after(fallBase, 58), -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(minutesElapsed(c.start, c.now), c.elapsed)
            << c.name << ": " << c.start.toString(Qt::ISODate).toStdString() << " -> "
            << c.now.toString(Qt::ISODate).toStdString();
}

TEST(Dst, TheReminderKeepsItsTenMinutesAndItsCountdownAcrossTheChange) {
    const DstCase cases[] = {
        {"spring forward", QDateTime(QDate(2026, 3, 29), QTime(1, 3, 20)), +60},
        {"fall back", QDateTime(QDate(2026, 10, 25), QTime(1, 3, 20)), -60},
        {"fall back, started in the repeated hour", QDateTime(QDate(2026, 10, 25), QTime(2, 33, 20)), -60},
    };
    for (const DstCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.start);
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemSilent")->setChecked(false);
        action(f, "mnuItemWWV")->setChecked(false);
        h.sound.lengthMs = 2000;
        h.model().reminder().toggle();
        // Watch the countdown in the title once a second: while the reminder
        // runs it always shows, and never counts up.
        int lastCount = 0, stalls = 0;
        for (int s = 0; s < 3 * 3600; ++s) {
            h.runFor(1000);
            const QString t = f.windowTitle();
            if (!t.startsWith(QStringLiteral("( ")))
                continue;
            const int n = t.mid(2, t.indexOf(QLatin1Char(')')) - 3).toInt();
            if (lastCount != 0 && n > lastCount && lastCount != 1)
                ++stalls;
            lastCount = n;
        }
        EXPECT_EQ(stalls, 0);
        ASSERT_GE(h.sound.played.size(), 17u) << soundTimes(h.sound.played);
        // Every alarm ten real minutes after the one before, at second 1.
        // (The tick that sees second 1 falls anywhere in that second.)
        for (size_t i = 1; i < h.sound.played.size(); ++i)
            EXPECT_NEAR(h.sound.played[i - 1].at.secsTo(h.sound.played[i].at), 600, 1)
                << h.sound.played[i - 1].at.toString(Qt::ISODate).toStdString() << " -> "
                << h.sound.played[i].at.toString(Qt::ISODate).toStdString();
        for (const PlayedSound& p : h.sound.played)
            EXPECT_EQ(p.at.time().second(), 1) << p.at.toString(Qt::ISODate).toStdString();
    }
}
