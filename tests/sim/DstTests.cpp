// The reminder and the announcement across the changes of daylight-saving
// time of the system's zone (these tests run in Europe/Berlin).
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
        Form1& f = h.startWithZone(13);
        f.mnuItemSilent->setChecked(false);
        h.sound.lengthMs = 2000;
        f.ToggleIDReminder();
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
