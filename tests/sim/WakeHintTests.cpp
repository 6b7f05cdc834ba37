// SPDX-License-Identifier: GPL-3.0-or-later
// The wake hints of tmrID and tmrWWV against the program's real handlers on
// virtual time: every tick that a real timer would sleep through must be one
// that changes nothing (the harness's watch checks each such tick), over
// reminder cycles with each alarm option, the announcement across hours, the
// clock set forward and back and the title replaced from outside. And the
// watch does catch a hint that sleeps too long.
#include "model/AlarmRules.h"
#include "support/TestPlatform.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

QDateTime at(int h, int m, int s, int ms = 0, int day = 12) {
    return QDateTime(QDate(2026, 12, day), QTime(h, m, s, ms));
}

std::string listed(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v)
        out += "\n  " + s;
    return out;
}

int countTitled(const std::vector<PlayedSound>& played, const char* title) {
    return int(std::count_if(played.begin(), played.end(),
                             [&](const PlayedSound& p) { return p.title == QString::fromLatin1(title); }));
}

} // namespace

TEST(WakeHints, NoSkippedTickActsThroughReminderCyclesAndAnnouncements) {
    struct Case {
        const char* name;
        bool reminderSound, silent, announcementSound;
        qint64 soundMs;
    } cases[] = {
        {"sound and flash", true, true, true, 2000},
        {"sound only", true, false, true, 2000},
        {"flash only", false, true, false, 2000},
        {"neither", false, false, true, 2000},
        {"sounds of a tenth of a second", true, false, true, 100},
        {"sounds longer than the alarm minute", true, true, true, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(at(9, 58, 20));
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemID")->setChecked(c.reminderSound);
        action(f, "mnuItemSilent")->setChecked(c.silent);
        action(f, "mnuItemWWV")->setChecked(c.announcementSound);
        h.sound.lengthMs = c.soundMs;
        h.runFor(13 * 1000);
        h.model().reminder().toggle();
        // Across two hours: alarms at hh:hh:01 of each cycle, the
        // announcement at 10:16:59 and 11:16:59.
        h.runUntil(QTime(11, 40, 0));
        EXPECT_TRUE(h.hintWatch.violations.empty()) << listed(h.hintWatch.violations);
        // The hints did let the timers sleep: most of tmrID's ticks, and
        // nearly all of tmrWWV's.
        EXPECT_GT(h.hintWatch.skippable["tmrID"], 5000);
        if (c.announcementSound) {
            EXPECT_GT(h.hintWatch.skippable["tmrWWV"], 15000);
            EXPECT_GE(countTitled(h.sound.played, "WWV Announcement"), c.soundMs > 60000 ? 1 : 2);
        }
        if (c.reminderSound) {
            EXPECT_GE(countTitled(h.sound.played, "Station ID Reminder"), c.soundMs > 60000 ? 3 : 9);
        }
    }
}

// What a tick of tmrID does depends on the title text as well: when the title
// is replaced from outside, or the clock is set, the next tick must still
// put the countdown back, start the cycle anew or sound the alarm.
TEST(WakeHints, TitleReplacedAndClockSetMidCycle) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> change;
        const char* titleAfter; // the title text three seconds after the change
    } cases[] = {
        {"title replaced", [](Harness& h) { h.model().setTitleText(QStringLiteral("Station ID Reminder")); },
         "( 7 ) Lumetick"},
        {"title cleared", [](Harness& h) { h.model().setTitleText(QString()); }, "( 7 ) Lumetick"},
        {"clock set forward past the alarm minute",
         [](Harness& h) { h.clock.set(h.clock.now().addSecs(9 * 60)); }, "( 10 ) Lumetick"},
        {"clock set forward into the alarm minute",
         [](Harness& h) { h.clock.set(QDateTime(h.clock.now().date(), QTime(10, 10, 0, 500))); }, "Lumetick"},
        {"clock set forward a minute", [](Harness& h) { h.clock.set(h.clock.now().addSecs(60)); }, "( 6 ) Lumetick"},
        {"clock set back an hour", [](Harness& h) { h.clock.set(h.clock.now().addSecs(-3600)); }, "( 7 ) Lumetick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(at(10, 0, 0));
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemID")->setChecked(true);
        action(f, "mnuItemSilent")->setChecked(false);
        h.runFor(500);
        h.model().reminder().toggle();
        h.runUntil(QTime(10, 3, 20));
        ASSERT_EQ(h.model().titleText(), QStringLiteral("( 7 ) Lumetick"));
        c.change(h);
        // By then an alarm of 10:10:01 has played its 2 s sound.
        h.runFor(3000);
        EXPECT_EQ(h.model().titleText(), QString::fromLatin1(c.titleAfter));
        h.runFor(70 * 60 * 1000);
        EXPECT_FALSE(h.sound.played.empty()) << "the reminder still sounds";
        EXPECT_TRUE(h.hintWatch.violations.empty()) << listed(h.hintWatch.violations);
    }
}

// The watch is only worth something if it catches a hint that sleeps too
// long: each of these wrong hints lets a tick that acts go by.
TEST(WakeHints, TheWatchCatchesAHintThatSleepsTooLong) {
    struct Case {
        const char* name;
        bool onReminder;
        std::function<qint64(ClockModel&, qint64)> hint;
    } cases[] = {
        {"tmrID a minute too late", true,
         [](ClockModel& m, qint64 now) {
             const qint64 right = m.reminder().nextActionMs(now, m.titleText());
             return right > now ? right + 60000 : right;
         }},
        {"tmrID blind to the title", true,
         [](ClockModel& m, qint64 now) {
             // Takes the title to be the countdown it would show.
             const Reminder& r = m.reminder();
             const qint64 elapsed = minutesElapsed(r.startTime(), QDateTime::fromMSecsSinceEpoch(now));
             return m.reminder().nextActionMs(now, countdownTitle(elapsed).value_or(m.titleText()));
         }},
        {"tmrID a second late in the alarm minute", true,
         [](ClockModel& m, qint64 now) {
             const qint64 right = m.reminder().nextActionMs(now, m.titleText());
             return right > now && right % 60000 != 0 ? right + 1000 : right;
         }},
        {"tmrWWV an hour too late", false,
         [](ClockModel&, qint64 now) {
             const qint64 right = nextWwvMomentMs(now);
             return right > now ? right + 3600000 : right;
         }},
        {"tmrWWV never inside the second", false,
         [](ClockModel&, qint64 now) { return nextWwvMomentMs(now + 1000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(at(10, 0, 0));
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemID")->setChecked(true);
        action(f, "mnuItemWWV")->setChecked(true);
        ClockModel& m = h.model();
        Timer& t = c.onReminder ? m.reminder().timer() : m.announcement().soundTimer();
        t.setWakeHint([&m, hint = c.hint](qint64 now) { return hint(m, now); });
        h.runFor(500);
        m.reminder().toggle();
        h.runUntil(QTime(10, 3, 20));
        m.setTitleText(QStringLiteral("Station ID Reminder"));
        h.runUntil(QTime(11, 30, 0));
        EXPECT_FALSE(h.hintWatch.violations.empty());
        h.hintWatch.violations.clear();
    }
}
