// SPDX-License-Identifier: GPL-3.0-or-later
// Whole alarm scenarios on virtual time: the real main window, the manual
// clock, the program's real timers run by the virtual scheduler, a sound that
// ends its length later while the clocks go on, and a flash that takes its
// time.
#include "support/TestPlatform.h"

#include "ui/ClickLabel.h"

#include <QAction>
#include <QEvent>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

QDateTime at(int h, int m, int s, int ms = 0, int day = 12) {
    return QDateTime(QDate(2026, 12, day), QTime(h, m, s, ms));
}

// Makes each change of window state take `msPerChange` of virtual time (the
// request's way to the window system; the window manager's animation runs
// while the program holds the state) and records the states, their times
// and the titles.
class FlashRecorder : public QObject {
public:
    FlashRecorder(MainWindow& f, ManualClock& clock, int msPerChange) : f_(f), clock_(clock), ms_(msPerChange) {
        f.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange) {
            clock_.advance(ms_);
            ++changes;
            at.push_back(clock_.now());
            states.push_back(f_.windowState() & ~Qt::WindowActive);
        } else if (e->type() == QEvent::WindowTitleChange) {
            titles.push_back(f_.windowTitle());
        }
        return false;
    }
    int changes = 0;
    std::vector<QString> titles;
    std::vector<QDateTime> at;
    std::vector<Qt::WindowStates> states;

private:
    MainWindow& f_;
    ManualClock& clock_;
    int ms_;
};

struct Sim {
    explicit Sim(const QDateTime& start) : h(start) {}
    // Reminder scenarios leave the hourly announcement's sound off so that
    // every sound heard is the reminder's.
    MainWindow& begin(bool announcementSound = false) {
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemWWV")->setChecked(announcementSound);
        flash = std::make_unique<FlashRecorder>(f, h.clock, 10);
        return f;
    }
    void until(const QDateTime& t) { h.scheduler.runUntil(t); }
    QString title() const { return h.form->windowTitle(); }
    Harness h;
    std::unique_ptr<FlashRecorder> flash;
};

} // namespace

// The worked cycle: start at 10:00:45, sound of 2 s and flash, both ticked.
TEST(ReminderSim, AFullCycleCountsDownAlarmsAtSecondOneAndRestarts) {
    Sim sim(at(10, 0, 0));
    MainWindow& f = sim.begin();
    sim.until(at(10, 0, 45));
    action(f, "mnuItemStartStop")->trigger();
    EXPECT_EQ(sim.h.model().reminder().startTime(), at(10, 0, 45));
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
    EXPECT_TRUE(label(f, "Picture1")->hasBorder());
    EXPECT_TRUE(label(f, "lblIDStatus")->hasBorder());
    EXPECT_TRUE(action(f, "mnuItemStartStop")->isChecked());
    EXPECT_EQ(sim.h.model().titleText(), QStringLiteral("Lumetick")) << "starting does not write TitleText";

    sim.until(at(10, 0, 45, 760));
    EXPECT_EQ(sim.h.model().titleText(), QStringLiteral("( 10 ) Lumetick"))
        << "first tmrID tick, 750 ms after the start";
    sim.until(at(10, 0, 46, 10));
    EXPECT_EQ(sim.title(), QStringLiteral("( 10 ) Lumetick")) << "the next Timer1 tick shows it";

    for (int minute = 1; minute <= 9; ++minute) {
        sim.until(at(10, minute, 0, 760));
        EXPECT_EQ(sim.title(), QStringLiteral("( %1 ) Lumetick").arg(10 - minute)) << "10:0" << minute;
        sim.until(at(10, minute, 59, 990));
        EXPECT_EQ(sim.title(), QStringLiteral("( %1 ) Lumetick").arg(10 - minute));
    }
    sim.until(at(10, 10, 0, 999));
    EXPECT_EQ(sim.title(), QStringLiteral("( 1 ) Lumetick")) << "second 0 of the alarm minute: nothing";
    EXPECT_TRUE(sim.h.sound.played.empty());

    sim.until(at(10, 10, 2));
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.model().reminder().startTime(), at(10, 0, 45)) << "no restart in the alarm tick itself";
    sim.until(at(10, 10, 4, 600));
    const PlayedSound& first = sim.h.sound.played[0];
    EXPECT_EQ(first.path, QStringLiteral("default.wav"));
    EXPECT_EQ(first.at.time().second(), 1);
    EXPECT_EQ(first.at.time().minute(), 10);
    EXPECT_EQ(first.title, QStringLiteral("Station ID Reminder")) << "the title during the sound";
    EXPECT_EQ(sim.flash->changes, 11) << "the flash follows the sound";
    EXPECT_EQ(f.windowState(), Qt::WindowNoState) << "a flash from normal ends normal";
    EXPECT_EQ(sim.h.model().titleText(), QStringLiteral("Station ID Reminder"));
    // The sound (2 s) and the flash (~1.6 s) held the thread: the first tick
    // after them reads a second above 1 and restarts the cycle.
    const QDateTime restart = sim.h.model().reminder().startTime();
    EXPECT_EQ(restart.time().minute(), 10);
    EXPECT_GE(restart.time().second(), 4);
    EXPECT_LE(restart.time().second(), 5);
    sim.until(restart.addMSecs(1600));
    EXPECT_EQ(sim.title(), QStringLiteral("( 10 ) Lumetick"));

    sim.until(at(10, 19, 30));
    EXPECT_EQ(sim.title(), QStringLiteral("( 1 ) Lumetick"));
    sim.until(at(10, 20, 2));
    ASSERT_EQ(sim.h.sound.played.size(), 2u) << soundTimes(sim.h.sound.played);
    EXPECT_EQ(sim.h.sound.played[1].at.time().minute(), 20) << "ten minutes after the first";
    EXPECT_EQ(sim.h.sound.played[1].at.time().second(), 1);
}

// The alarm's form by the two option ticks.
TEST(ReminderSim, AlarmFormsByTheTwoTicks) {
    struct Case {
        const char* name;
        bool sound, silent;
        int sounds, flashChanges;
        const char* titleTextAfter;
    } cases[] = {
        {"sound and flash", true, true, 1, 11, "Station ID Reminder"},
        {"sound only", true, false, 1, 0, "Lumetick"},
        {"flash only", false, true, 0, 11, "Station ID Reminder"},
        {"neither", false, false, 0, 0, "( 1 ) Lumetick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim(at(10, 0, 0));
        MainWindow& f = sim.begin();
        action(f, "mnuItemID")->setChecked(c.sound);
        action(f, "mnuItemSilent")->setChecked(c.silent);
        sim.until(at(10, 0, 45));
        sim.h.model().reminder().toggle();
        // The alarm tick falls at 10:10:01.5; a 2 s sound ends at 03.5.
        sim.until(c.sound ? at(10, 10, 3, 600) : at(10, 10, 1, 600));
        EXPECT_EQ(int(sim.h.sound.played.size()), c.sounds);
        EXPECT_EQ(sim.flash->changes, c.flashChanges);
        EXPECT_EQ(sim.h.model().titleText(), QString::fromLatin1(c.titleTextAfter));
        if (!c.sound && c.silent) {
            // No sound: the title is not set directly, the flash shows TitleText.
            EXPECT_TRUE(
                std::find(sim.flash->titles.begin(), sim.flash->titles.end(), QStringLiteral("Station ID Reminder"))
                != sim.flash->titles.end());
        }
        // The cycle goes on either way.
        sim.until(at(10, 10, 6));
        EXPECT_EQ(sim.h.model().reminder().minutesElapsed(), 0);
        sim.until(at(10, 20, 2));
        EXPECT_EQ(int(sim.h.sound.played.size()), 2 * c.sounds);
    }
}

// Both alarms' flashes, from the normal and from the minimized state, go
// through the same eleven states at a pace a person can follow: each state
// is held at least 150 ms before the next, and the whole run ends within
// about two seconds, in the state it began.
TEST(FlashSim, EachStateIsHeldLongEnoughToBeSeen) {
    for (bool reminder : {true, false}) {
        for (bool minimized : {false, true}) {
            SCOPED_TRACE(std::string(reminder ? "reminder" : "announcement") + (minimized ? ", minimized" : ", normal"));
            Sim sim(at(10, 0, 0));
            MainWindow& f = sim.begin();
            action(f, "mnuItemID")->setChecked(false);
            if (reminder) {
                sim.until(at(10, 0, 45));
                sim.h.model().reminder().toggle();
                sim.until(at(10, 9, 50));
            } else {
                sim.until(at(10, 16, 50));
            }
            const Qt::WindowStates start = minimized ? Qt::WindowMinimized : Qt::WindowNoState;
            f.setWindowState(start);
            sim.flash->changes = 0;
            sim.flash->at.clear();
            sim.flash->states.clear();
            sim.until(reminder ? at(10, 10, 6) : at(10, 17, 6));
            ASSERT_EQ(sim.flash->changes, 11);
            for (size_t i = 1; i < sim.flash->at.size(); ++i)
                EXPECT_GE(sim.flash->at[i - 1].msecsTo(sim.flash->at[i]), 150) << "state " << i << " held too briefly";
            EXPECT_LE(sim.flash->at.front().msecsTo(sim.flash->at.back()), 2000);
            int minimizedStates = 0;
            for (Qt::WindowStates s : sim.flash->states)
                minimizedStates += (s & Qt::WindowMinimized) ? 1 : 0;
            EXPECT_EQ(minimizedStates, 4);
            EXPECT_EQ(f.windowState() & ~Qt::WindowActive, start) << "ends as it began";
        }
    }
}

TEST(ReminderSim, AStartLateInItsMinuteSkipsTheFirstCountdownText) {
    Sim sim(at(10, 0, 0));
    sim.begin();
    sim.until(at(10, 0, 59, 500));
    sim.h.model().reminder().toggle();
    std::vector<QString> texts;
    for (int i = 0; i < 4; ++i) {
        sim.h.runFor(750);
        texts.push_back(sim.h.model().titleText());
    }
    EXPECT_EQ(texts.front(), QStringLiteral("( 9 ) Lumetick")) << "the first tick falls in the next minute";
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), QStringLiteral("( 10 ) Lumetick")) == texts.end());
    sim.until(at(10, 10, 2));
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.sound.played[0].at.time().minute(), 10);
}

TEST(ReminderSim, ACycleRunsAcrossMidnight) {
    Sim sim(at(23, 55, 0));
    sim.begin();
    sim.until(at(23, 55, 30));
    sim.h.model().reminder().toggle();
    sim.until(at(0, 4, 30, 0, 13));
    EXPECT_EQ(sim.title(), QStringLiteral("( 1 ) Lumetick"));
    sim.until(at(0, 5, 2, 0, 13));
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.sound.played[0].at, at(0, 5, 1, sim.h.sound.played[0].at.time().msec(), 13));
}

TEST(ReminderSim, StoppingKeepsTheCountdownTitleForOneTickAndStartingAgainBeginsAfresh) {
    Sim sim(at(10, 0, 0));
    MainWindow& f = sim.begin();
    sim.h.model().reminder().toggle();
    sim.until(at(10, 3, 10));
    EXPECT_EQ(sim.title(), QStringLiteral("( 7 ) Lumetick"));
    sim.h.model().reminder().toggle();
    EXPECT_EQ(sim.h.model().reminder().startTime(), at(10, 3, 10)) << "stopping resets the start too";
    EXPECT_FALSE(sim.h.model().reminder().timer().isEnabled());
    EXPECT_FALSE(label(f, "Picture1")->hasBorder());
    EXPECT_FALSE(action(f, "mnuItemStartStop")->isChecked());
    sim.h.runFor(500);
    EXPECT_EQ(sim.title(), QStringLiteral("( 7 ) Lumetick"));
    sim.h.runFor(500);
    EXPECT_EQ(sim.title(), QStringLiteral("Lumetick"));
    sim.until(at(10, 5, 20));
    sim.h.model().reminder().toggle();
    sim.h.runFor(1000);
    EXPECT_EQ(sim.title(), QStringLiteral("( 10 ) Lumetick"));
    sim.until(at(10, 15, 2));
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.sound.played[0].at.time().minute(), 15);
}

TEST(ReminderSim, AShortAlarmCanSoundTwiceInItsSecond) {
    Sim sim(at(10, 0, 0));
    MainWindow& f = sim.begin();
    action(f, "mnuItemSilent")->setChecked(false);
    sim.h.sound.lengthMs = 100;
    sim.until(at(10, 0, 0, 250));
    sim.h.model().reminder().toggle(); // tmrID ticks at .0, .75, .5 and .25 of the seconds
    sim.until(at(10, 10, 0));
    const int before = int(sim.h.sound.played.size());
    sim.until(at(10, 10, 3));
    // The ticks at 10:10:01.000 and 10:10:01.750 both read second 1 and the
    // 100 ms sound is over before the second: nothing records the first alarm.
    EXPECT_EQ(int(sim.h.sound.played.size()) - before, 2) << soundTimes(sim.h.sound.played);
}

// A clock set back waits until elapsed is 0 again; a clock set forward past
// the alarm minute starts a new cycle at once, without an alarm.
TEST(ReminderSim, ClockJumps) {
    struct Case {
        const char* name;
        qint64 jumpMs;
        const char* titleRightAfter;
        int soundsByNextAlarm;
    } cases[] = {
        {"back one hour", -3600 * 1000LL, "( 8 ) Lumetick", 1},
        {"forward one hour", 3600 * 1000LL, "( 10 ) Lumetick", 1},
        {"forward one day", 24 * 3600 * 1000LL, "( 10 ) Lumetick", 1},
        {"forward 7 minutes", 7 * 60 * 1000LL, "( 1 ) Lumetick", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim(at(10, 0, 0));
        MainWindow& f = sim.begin();
        action(f, "mnuItemSilent")->setChecked(false);
        sim.until(at(10, 0, 45));
        sim.h.model().reminder().toggle();
        sim.until(at(10, 2, 30));
        ASSERT_EQ(sim.title(), QStringLiteral("( 8 ) Lumetick"));
        sim.h.clock.advance(c.jumpMs);
        sim.h.runFor(1600);
        EXPECT_EQ(sim.title(), QString::fromLatin1(c.titleRightAfter));
        // Never stalls: within the next 11 minutes (or the hour back) an
        // alarm comes at second 1 of its minute.
        sim.h.runFor((c.jumpMs < 0 ? 3600 * 1000LL : 0) + 11 * 60 * 1000LL);
        ASSERT_GE(int(sim.h.sound.played.size()), c.soundsByNextAlarm);
        EXPECT_EQ(sim.h.sound.played[0].at.time().second(), 1);
    }
}

// The WWV announcement at hh:16:59 in its four forms.
TEST(WwvSim, TheAnnouncementFormsByTheTwoTicks) {
    struct Case {
        const char* name;
        bool wwv, silent;
        int sounds;
        bool flash;
    } cases[] = {
        {"sound and flash", true, true, 1, true},
        {"sound only", true, false, 1, false},
        {"flash only", false, true, 0, true},
        {"nothing", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim(at(10, 0, 0));
        MainWindow& f = sim.begin(c.wwv);
        action(f, "mnuItemSilent")->setChecked(c.silent);
        sim.h.sound.lengthMs = 1500; // lasts to the end of the second: heard once
        sim.until(at(10, 16, 58, 900));
        EXPECT_FALSE(sim.h.model().announcement().soundTimer().isEnabled()) << "a restored tick does not start tmrWWV";
        EXPECT_TRUE(sim.h.sound.played.empty());
        sim.until(at(10, 17, 3));
        ASSERT_EQ(int(sim.h.sound.played.size()), c.sounds);
        if (c.sounds) {
            EXPECT_EQ(sim.h.sound.played[0].path, QStringLiteral("default.wav"));
            EXPECT_EQ(sim.h.sound.played[0].at.time(), QTime(10, 16, 59, 0))
                << "Timer1 at :59.0 enables tmrWWV and sounds the first announcement at once";
            EXPECT_EQ(sim.h.sound.played[0].title, QStringLiteral("WWV Announcement"));
            EXPECT_TRUE(sim.h.model().announcement().soundTimer().isEnabled()) << "the timer keeps polling";
        }
        EXPECT_EQ(sim.flash->changes > 0, c.flash);
        if (c.flash) {
            EXPECT_EQ(sim.flash->changes % 11, 0);
        }
        EXPECT_EQ(f.windowState(), Qt::WindowNoState);
        EXPECT_EQ(sim.title(), QStringLiteral("Lumetick"));
        EXPECT_FALSE(sim.h.model().announcement().silentTimer().isEnabled()) << "the one-shot disables itself";
    }
}

TEST(WwvSim, ComesEveryHourOnceTheItemIsTickedAndAShortSoundRepeatsInItsSecond) {
    Sim sim(at(10, 0, 0));
    MainWindow& f = sim.begin();
    action(f, "mnuItemSilent")->setChecked(false);
    sim.h.sound.lengthMs = 100;
    action(f, "mnuItemWWV")->trigger(); // ticked: tmrWWV polls at once
    ASSERT_TRUE(sim.h.model().announcement().soundTimer().isEnabled());
    sim.until(at(10, 17, 1));
    // Polling every 250 ms, a sound shorter than that is heard at each of
    // the four polls of the second.
    EXPECT_EQ(sim.h.sound.played.size(), 4u) << soundTimes(sim.h.sound.played);
    for (const PlayedSound& p : sim.h.sound.played)
        EXPECT_EQ(p.at.time().second(), 59);
    sim.h.sound.played.clear();
    sim.until(at(13, 17, 1));
    EXPECT_EQ(sim.h.sound.played.size(), 12u) << "three more hours";
    for (const PlayedSound& p : sim.h.sound.played) {
        EXPECT_EQ(p.at.time().minute(), 16);
        EXPECT_EQ(p.at.time().second(), 59);
    }
}

TEST(WwvSim, AnAnnouncementThatLastsThroughTheReminderAlarmSecondSkipsThatAlarm) {
    Sim sim(at(10, 0, 0));
    MainWindow& f = sim.begin(true);
    action(f, "mnuItemSilent")->setChecked(false);
    sim.until(at(10, 6, 30));
    sim.h.model().reminder().toggle(); // alarm due at 10:16:01 ... move it to 10:17:01
    sim.until(at(10, 7, 0, 300));
    sim.h.model().reminder().toggle();
    sim.h.model().reminder().toggle(); // started at 10:07:00.3: alarm at 10:17:01
    sim.h.sound.lengthMs = 3000;       // the WWV sound from 10:16:59 to 10:17:02
    sim.until(at(10, 17, 10));
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.sound.played[0].title, QStringLiteral("WWV Announcement"));
    EXPECT_EQ(sim.h.model().reminder().startTime().time().minute(), 17) << "the reminder restarted without its alarm";
    sim.until(at(10, 27, 2));
    ASSERT_EQ(sim.h.sound.played.size(), 2u);
    EXPECT_EQ(sim.h.sound.played[1].at.time().minute(), 27);
    EXPECT_EQ(sim.h.sound.played[1].at.time().second(), 1);
}

TEST(WwvSim, AMinimizedWindowShowsTheAnnouncementThenTheZuluTitle) {
    Sim sim(at(10, 16, 50));
    MainWindow& f = sim.begin(true);
    action(f, "mnuItemSilent")->setChecked(false);
    sim.h.sound.lengthMs = 1200;
    f.setWindowState(Qt::WindowMinimized);
    sim.until(at(10, 17, 0, 500)); // the sound from :59.0 to :00.2
    ASSERT_EQ(sim.h.sound.played.size(), 1u);
    EXPECT_EQ(sim.h.sound.played[0].title, QStringLiteral("WWV Announcement"));
    // Right after the sound the title is TitleText, even minimized; the next
    // tick brings the UTC form back.
    const auto& titles = sim.flash->titles;
    const auto wwv = std::find(titles.begin(), titles.end(), QStringLiteral("WWV Announcement"));
    ASSERT_NE(wwv, titles.end());
    ASSERT_NE(wwv + 1, titles.end());
    EXPECT_EQ(*(wwv + 1), QStringLiteral("Lumetick"));
    sim.h.runFor(600);
    EXPECT_EQ(sim.title(), QStringLiteral("10:17 Zulu"));
}

TEST(SilentAlarm, RunsFromEachStateAndEndsWhereItStarted) {
    struct Case {
        Qt::WindowState start;
        bool ticked;
        int changes;
    } cases[] = {
        {Qt::WindowNoState, true, 11}, {Qt::WindowMinimized, true, 11}, {Qt::WindowMaximized, true, 0},
        {Qt::WindowNoState, false, 0}, {Qt::WindowMinimized, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " ticked " << c.ticked);
        Sim sim(at(10, 0, 0));
        MainWindow& f = sim.begin();
        sim.h.runFor(600);
        f.setWindowState(c.start);
        action(f, "mnuItemSilent")->setChecked(c.ticked);
        sim.h.model().setTitleText(QStringLiteral("Station ID Reminder"));
        sim.flash->changes = 0;
        sim.flash->titles.clear();
        emit sim.h.model().announcement().silentAlarmDue();
        EXPECT_EQ(sim.flash->changes, c.changes);
        EXPECT_EQ(f.windowState(), c.start);
        if (c.changes) {
            // The title follows the states: TitleText while normal or
            // maximized, the UTC clock and " Zulu" while minimized.
            const auto n = std::count(sim.flash->titles.begin(), sim.flash->titles.end(), QStringLiteral("10:00 Zulu"));
            EXPECT_GE(n, 1);
            EXPECT_EQ(f.windowTitle(), c.start == Qt::WindowMinimized ? QStringLiteral("10:00 Zulu")
                                                                      : QStringLiteral("Station ID Reminder"));
        }
        sim.h.model().announcement().silentTimer().setEnabled(true);
        sim.h.runFor(150);
        EXPECT_FALSE(sim.h.model().announcement().silentTimer().isEnabled())
            << "the one-shot disables itself whatever it showed";
    }
}
