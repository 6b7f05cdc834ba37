// SPDX-License-Identifier: GPL-3.0-or-later
// A week on virtual time with the reminder on throughout: every reminder
// alarm at second 1 of its minute and ten minutes after the last, every
// announcement at hh:16:59, none missed.
#include "support/TestPlatform.h"

#include <QAction>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace lumetick;
using namespace lumetick::test;

namespace {
// Reads the process's resident memory in kB from /proc/self/status. The rfind at 0 tests for the
// "VmRSS:" prefix, and stol skips the spaces after the six-character tag and stops at " kB". Gives
// 0 if the file cannot be read or has no such line.
long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}
} // namespace

TEST(LongRun, AWeekWithTheReminderOnGivesEveryAlarmOnItsSecond) {
    const QDateTime start(QDate(2026, 12, 7), QTime(8, 3, 20));
    Harness h(start);
    MainWindow& f = h.startWithZone(6);
    action(f, "mnuItemSilent")->setChecked(false);
    h.sound.lengthMs = 2000;
    h.model().reminder().toggle();
    long rssAfterDay1 = 0;
    // Runs one virtual day per pass, up to start plus seven days, so memory can be sampled after
    // the first day and again at the end.
    for (int day = 1; day <= 7; ++day) {
        h.scheduler.runUntil(start.addDays(day));
        if (day == 1)
            rssAfterDay1 = residentKb();
    }
    std::vector<PlayedSound> reminders, announcements;
    for (const PlayedSound& p : h.sound.played)
        (p.title == QStringLiteral("WWV Announcement") ? announcements : reminders).push_back(p);

    // The 168 hours from 08:03:20 hold each hh:16:59 exactly once.
    EXPECT_EQ(announcements.size(), 7u * 24u);
    for (const PlayedSound& p : announcements) {
        ASSERT_EQ(p.at.time().minute(), 16) << p.at.toString().toStdString();
        ASSERT_EQ(p.at.time().second(), 59) << p.at.toString().toStdString();
    }
    // The first alarm: ten minute boundaries after 08:03:20, at second 1.
    ASSERT_FALSE(reminders.empty());
    EXPECT_EQ(reminders.front().at.toString(QStringLiteral("hh:mm:ss")), QStringLiteral("08:13:01"));
    for (size_t i = 0; i < reminders.size(); ++i) {
        ASSERT_EQ(reminders[i].title, QStringLiteral("Station ID Reminder"));
        ASSERT_EQ(reminders[i].at.time().second(), 1) << reminders[i].at.toString().toStdString();
        if (i > 0) {
            // secsTo counts whole seconds, so two alarms that both fall in second 1 but at
            // different milliseconds come out 599, 600 or 601 apart.
            const qint64 apart = reminders[i - 1].at.secsTo(reminders[i].at);
            ASSERT_GE(apart, 599) << reminders[i].at.toString().toStdString();
            ASSERT_LE(apart, 601) << reminders[i].at.toString().toStdString();
        }
    }
    // The last alarm before the run ends at 08:03:20 is 08:03:01 on day seven, giving (7 × 1440 −
    // 10) / 10 + 1 = 1008 = 7 × 144.
    EXPECT_EQ(reminders.size(), 7u * 144u) << "one every ten minutes, none skipped";
    // Memory is printed, not checked; the two figures are there to be compared by eye.
    std::printf("resident memory after day 1: %ld kB, after day 7: %ld kB\n", rssAfterDay1, residentKb());
}
