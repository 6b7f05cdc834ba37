// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player is warmed up for each alarm sound shortly before it, and
// a warm-up that no sound used is let go: on virtual time, the real main
// window and timers, a recording player that keeps the warm-up calls apart
// from the sounds.
#include "support/TestPlatform.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

using WarmUp = RecordingSoundPlayer::WarmUp;

QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms)); }

const QString kReminderWav = QStringLiteral("reminder.wav");
const QString kAnnouncementWav = QStringLiteral("announcement.wav");

struct WarmSim {
    explicit WarmSim(const QDateTime& start) : h(start) {}
    MainWindow& begin(bool reminderSound, bool announcementSound) {
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemID")->setChecked(reminderSound);
        action(f, "mnuItemWWV")->setChecked(announcementSound);
        h.model().setReminderSoundFile(kReminderWav);
        h.model().setAnnouncementSoundFile(kAnnouncementWav);
        return f;
    }
    void until(const QDateTime& t) { h.scheduler.runUntil(t); }
    Harness h;
};

std::string describe(const std::vector<WarmUp>& calls) {
    std::string out;
    for (const WarmUp& w : calls)
        out += (w.kind == WarmUp::Prepare ? "prepare " + w.path.toStdString() : std::string("release")) + " at "
               + w.at.toString(QStringLiteral("hh:mm:ss.zzz")).toStdString() + "; ";
    return out;
}

// Each sound was preceded by a prepare of its path, 1 to 3 s before it, with
// the alarm's stream name, and by no release since. Every warm-up call falls
// in the later half of a second, away from the tick that shows a new second.
void expectEachSoundWarmedUp(const RecordingSoundPlayer& sound) {
    for (const WarmUp& w : sound.warmUps)
        EXPECT_GE(w.at.time().msec(), 500) << "a warm-up call in the tick of a new second: " << describe(sound.warmUps);
    for (const PlayedSound& p : sound.played) {
        const WarmUp* last = nullptr;
        for (const WarmUp& w : sound.warmUps)
            if (w.at <= p.at)
                last = &w;
        ASSERT_NE(last, nullptr) << "no warm-up before the sound at " << soundTimes({p}) << describe(sound.warmUps);
        EXPECT_EQ(last->kind, WarmUp::Prepare)
            << "the warm-up was let go before the sound at " << soundTimes({p}) << describe(sound.warmUps);
        EXPECT_EQ(last->path, p.path) << describe(sound.warmUps);
        EXPECT_EQ(last->stream, p.stream);
        const qint64 lead = last->at.msecsTo(p.at);
        EXPECT_GE(lead, 1000) << "at " << soundTimes({p}) << describe(sound.warmUps);
        EXPECT_LE(lead, 3000) << "at " << soundTimes({p}) << describe(sound.warmUps);
    }
}

} // namespace

// The reminder across an hour boundary with the announcement's sound: every
// sound of either alarm comes warm, and nothing stays warm between them.
TEST(SoundWarmUpSim, EachAlarmSoundIsWarmedUpShortlyBeforeAndLetGoAfter) {
    WarmSim sim(at(10, 0, 0));
    MainWindow& f = sim.begin(true, true);
    sim.until(at(10, 5, 30, 300));
    action(f, "mnuItemStartStop")->trigger();
    sim.until(at(10, 40, 0));

    const RecordingSoundPlayer& sound = sim.h.sound;
    // 10:15:01, 10:16:59 (the announcement), 10:25:xx, 10:35:xx.
    ASSERT_EQ(sound.played.size(), 4u) << soundTimes(sound.played);
    EXPECT_EQ(sound.played[1].path, kAnnouncementWav);
    expectEachSoundWarmedUp(sound);
    int prepares = 0;
    for (const WarmUp& w : sound.warmUps)
        prepares += w.kind == WarmUp::Prepare;
    EXPECT_EQ(prepares, 4) << "one warm-up for each sound: " << describe(sound.warmUps);
    // Between the sounds, nothing is warm: every prepare is followed by its
    // sound, which uses it up; nothing is left to let go.
    for (const WarmUp& w : sound.warmUps)
        EXPECT_EQ(w.kind, WarmUp::Prepare) << describe(sound.warmUps);
}

// The warm-ups change nothing else: the worked cycle's sound comes at its
// known moment, with its title and stream name, and came warm.
TEST(SoundWarmUpSim, TheSoundsComeAtTheirUsualMoments) {
    WarmSim sim(at(10, 0, 0));
    MainWindow& f = sim.begin(true, false);
    sim.until(at(10, 0, 45));
    action(f, "mnuItemStartStop")->trigger();
    sim.until(at(10, 10, 4));
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.sound.played[0].at.time().minute(), 10);
    EXPECT_EQ(sim.h.sound.played[0].at.time().second(), 1);
    EXPECT_EQ(sim.h.sound.played[0].title, QStringLiteral("Station ID Reminder"));
    EXPECT_EQ(sim.h.sound.played[0].stream, QStringLiteral("ID reminder"));
    expectEachSoundWarmedUp(sim.h.sound);
}

// A warm-up whose alarm does not come (the reminder is stopped a second
// before its alarm) is let go within a few seconds, and no sound plays.
TEST(SoundWarmUpSim, AWarmUpWhoseAlarmDoesNotComeIsLetGo) {
    WarmSim sim(at(10, 0, 0));
    MainWindow& f = sim.begin(true, false);
    sim.until(at(10, 0, 45));
    action(f, "mnuItemStartStop")->trigger();
    sim.until(at(10, 10, 0, 100));
    ASSERT_FALSE(sim.h.sound.warmUps.empty()) << "no warm-up before the alarm";
    ASSERT_EQ(sim.h.sound.warmUps.back().kind, WarmUp::Prepare);
    action(f, "mnuItemStartStop")->trigger();
    const QDateTime stopped = sim.h.clock.now();
    sim.until(at(10, 10, 10));

    EXPECT_TRUE(sim.h.sound.played.empty());
    ASSERT_EQ(sim.h.sound.warmUps.size(), 2u) << describe(sim.h.sound.warmUps);
    EXPECT_EQ(sim.h.sound.warmUps[1].kind, WarmUp::Release);
    EXPECT_LE(stopped.msecsTo(sim.h.sound.warmUps[1].at), 3000);
}

// The sound options decide: with both sounds off there is nothing to warm
// up, whatever the alarms do (the silent flash comes as before).
TEST(SoundWarmUpSim, NoWarmUpForAnAlarmWithoutItsSound) {
    WarmSim sim(at(10, 0, 0));
    MainWindow& f = sim.begin(false, false);
    sim.until(at(10, 5, 30));
    action(f, "mnuItemStartStop")->trigger();
    sim.until(at(10, 20, 0));
    EXPECT_TRUE(sim.h.sound.played.empty());
    EXPECT_TRUE(sim.h.sound.warmUps.empty()) << describe(sim.h.sound.warmUps);
}

// The first play of each alarm sound goes to the player ahead of it, after
// its warm-up, once, for the start of the second in which the alarm plays
// it: the announcement's hh:16:59.000, the reminder's second. The play()
// itself still comes at the alarm's tick, as the sounds' times show.
TEST(SoundWarmUpSim, EachAlarmsFirstPlayIsSentAheadForItsSecondsStart) {
    WarmSim sim(at(10, 0, 0));
    MainWindow& f = sim.begin(true, true);
    sim.until(at(10, 5, 30, 300));
    action(f, "mnuItemStartStop")->trigger();
    sim.until(at(10, 40, 0));

    const RecordingSoundPlayer& sound = sim.h.sound;
    ASSERT_EQ(sound.played.size(), 4u) << soundTimes(sound.played);
    ASSERT_EQ(sound.aheads.size(), sound.played.size()) << "one play sent ahead for each sound";
    for (std::size_t i = 0; i < sound.played.size(); ++i) {
        const PlayedSound& p = sound.played[i];
        const RecordingSoundPlayer::Ahead& a = sound.aheads[i];
        SCOPED_TRACE(soundTimes({p}));
        EXPECT_EQ(a.path, p.path);
        const QDateTime secondStart = p.at.addMSecs(-p.at.time().msec());
        EXPECT_EQ(a.dueAt, secondStart) << a.dueAt.toString(QStringLiteral("hh:mm:ss.zzz")).toStdString();
        // Sent after the warm-up of its sound, with time for the player to
        // get ready, and never in the tick of a new second.
        const WarmUp* prepare = nullptr;
        for (const WarmUp& w : sound.warmUps)
            if (w.kind == WarmUp::Prepare && w.at <= a.sentAt)
                prepare = &w;
        ASSERT_NE(prepare, nullptr);
        EXPECT_EQ(prepare->path, p.path);
        EXPECT_GE(a.sentAt.msecsTo(a.dueAt), 400);
        EXPECT_LE(a.sentAt.msecsTo(a.dueAt), 2000);
        EXPECT_GE(a.sentAt.time().msec(), 500);
    }
    EXPECT_EQ(sound.played[1].at.time().toString(QStringLiteral("hh:mm:ss")), QStringLiteral("10:16:59"));
}

// The clock jumps (an hour ahead, into the announcement's second) after the
// first play went ahead for 10:16:59.000: that play is let go before the
// alarm plays, so the sound plays once, at once, at the alarm's tick.
TEST(SoundWarmUpSim, AClockThatJumpsAfterThePlayWentAheadLetsItGo) {
    WarmSim sim(at(10, 0, 0));
    sim.begin(false, true);
    sim.until(at(10, 16, 58, 700));
    RecordingSoundPlayer& sound = sim.h.sound;
    ASSERT_EQ(sound.aheads.size(), 1u);
    ASSERT_EQ(sound.aheads[0].dueAt, at(10, 16, 59));
    sim.h.clock.set(at(11, 16, 59, 10));
    sim.until(at(11, 17, 5));

    ASSERT_EQ(sound.played.size(), 1u) << soundTimes(sound.played);
    EXPECT_EQ(sound.played[0].at.time().toString(QStringLiteral("hh:mm:ss")), QStringLiteral("11:16:59"));
    const WarmUp* last = nullptr;
    for (const WarmUp& w : sound.warmUps)
        if (w.at <= sound.played[0].at)
            last = &w;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, WarmUp::Release) << describe(sound.warmUps);
    EXPECT_EQ(sound.aheads.size(), 1u) << "a play went ahead after the jump";
}
