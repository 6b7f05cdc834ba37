// SPDX-License-Identifier: GPL-3.0-or-later
// A whole station ID reminder cycle carried out by the model alone: the
// countdown titles, the alarm with its sound and its event, and the restart.
#include "support/ModelHarness.h"

using namespace lumetick;
using namespace lumetick::test;

namespace {
QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms)); }
} // namespace

TEST(ModelReminder, AWholeCycleWithoutAnyWindow) {
    ModelHarness h(at(10, 0, 0));
    h.sound.lengthMs = 2000;
    h.start();
    h.runFor(200);
    // Started at 10:00:00.200: tmrID ticks 750 ms apart from then.
    h.model.reminder().toggle();
    ASSERT_FALSE(h.minutesLeft.empty());
    EXPECT_EQ(h.minutesLeft.back().minutes, std::optional(10)) << "a reminder just started counts from its start";

    // The countdown reaches the title at the main tick after tmrID wrote it.
    h.runUntil(QTime(10, 0, 1, 100));
    ASSERT_TRUE(h.titlesAt(at(10, 0, 0, 900)));
    EXPECT_EQ(h.titlesAt(at(10, 0, 0, 900))->normal, QStringLiteral("Lumetick"));
    EXPECT_EQ(h.titlesAt(at(10, 0, 1))->normal, QStringLiteral("( 10 ) Lumetick"));
    h.runUntil(QTime(10, 5, 30));
    EXPECT_EQ(h.titles.back().normal, QStringLiteral("( 5 ) Lumetick"));
    EXPECT_EQ(h.minutesLeft.back().minutes, std::optional(5));
    h.runUntil(QTime(10, 9, 59));
    EXPECT_EQ(h.titles.back().normal, QStringLiteral("( 1 ) Lumetick"));
    // Minimized, the window shows the UTC clock (a first start follows the
    // system's zone, UTC here).
    EXPECT_EQ(h.titles.back().minimized, QStringLiteral("10:09 Zulu"));
    EXPECT_TRUE(h.alarms.empty());
    EXPECT_TRUE(h.sound.sounds.empty());

    // The alarm: the first tmrID tick in second 1 of the tenth minute.
    h.runUntil(QTime(10, 10, 10));
    ASSERT_EQ(h.sound.sounds.size(), 1u);
    const QDateTime alarmAt = at(10, 10, 1, 700);
    EXPECT_EQ(h.sound.sounds[0].at, alarmAt);
    EXPECT_EQ(h.sound.sounds[0].path, QStringLiteral("default.wav"));
    EXPECT_EQ(h.sound.sounds[0].stream, QStringLiteral("ID reminder"));
    ASSERT_EQ(h.alarms.size(), 2u) << "the alarm as it falls due, and its flash after the sound";
    const AlarmEvent& due = h.alarms[0].event;
    EXPECT_EQ(h.alarms[0].at, alarmAt);
    EXPECT_EQ(due.kind, AlarmKind::Reminder);
    EXPECT_EQ(due.moment, alarmAt);
    EXPECT_EQ(due.localText, QStringLiteral("10:10:01"));
    EXPECT_TRUE(due.attention);
    EXPECT_TRUE(due.notify);
    EXPECT_FALSE(due.flash) << "the flash waits for the sound's end";
    const AlarmEvent& flash = h.alarms[1].event;
    EXPECT_EQ(h.alarms[1].at, alarmAt.addMSecs(2000));
    EXPECT_EQ(flash.kind, AlarmKind::Reminder);
    EXPECT_TRUE(flash.flash);
    EXPECT_FALSE(flash.attention);
    EXPECT_FALSE(flash.notify);

    // The caption is the title in either window state while the sound plays.
    std::vector<TitlesSent> during;
    for (const TitlesSent& t : h.titles)
        if (t.sounding)
            during.push_back(t);
    ASSERT_EQ(during.size(), 5u) << "at the sound's start and at each of the four main ticks meanwhile";
    EXPECT_EQ(during.front().at, alarmAt);
    for (const TitlesSent& t : during) {
        EXPECT_EQ(t.normal, QStringLiteral("Station ID Reminder")) << t.at.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(t.minimized, QStringLiteral("Station ID Reminder"));
    }
    // The clock went on meanwhile, once a main tick.
    int clockTicks = 0;
    for (const auto& [when, text] : h.localTimes)
        clockTicks += when > alarmAt && when < alarmAt.addMSecs(2000) ? 1 : 0;
    EXPECT_EQ(clockTicks, 4);
    // With the silent alarm on, the title keeps the caption after the sound.
    EXPECT_EQ(h.titlesAt(alarmAt.addMSecs(2000))->normal, QStringLiteral("Station ID Reminder"));

    // The restart: the held tmrID tick after the sound begins a new cycle.
    EXPECT_EQ(h.model.reminder().startTime(), alarmAt.addMSecs(2000));
    EXPECT_EQ(h.titles.back().normal, QStringLiteral("( 10 ) Lumetick"));
    EXPECT_EQ(h.minutesLeft.back().minutes, std::optional(10));
    EXPECT_EQ(h.sound.sounds.size(), 1u) << "one alarm per cycle";

    // Stopped, the reminder has no minutes left.
    h.model.reminder().toggle();
    EXPECT_EQ(h.minutesLeft.back().minutes, std::nullopt);
}

// Without its sound the reminder's alarm is one event: attention and the
// flash together, the caption left as the title text.
TEST(ModelReminder, ASilentAlarmIsOneEvent) {
    ModelHarness h(at(10, 0, 0));
    h.start();
    h.model.setReminderSound(false);
    h.model.setNotify(false);
    h.runFor(200);
    h.model.reminder().toggle();
    h.runUntil(QTime(10, 10, 3));
    EXPECT_TRUE(h.sound.sounds.empty());
    ASSERT_EQ(h.alarms.size(), 1u);
    EXPECT_EQ(h.alarms[0].event.moment, at(10, 10, 1, 700));
    EXPECT_TRUE(h.alarms[0].event.attention);
    EXPECT_TRUE(h.alarms[0].event.flash);
    EXPECT_FALSE(h.alarms[0].event.notify) << "the desktop is not told with the option off";
    EXPECT_EQ(h.titlesAt(at(10, 10, 2))->normal, QStringLiteral("Station ID Reminder"));
}
