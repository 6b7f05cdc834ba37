// SPDX-License-Identifier: GPL-3.0-or-later
// Twips conversion, the virtual-time scheduler's rules and the real timer's
// phase lock.
#include "model/LocalClockText.h"
#include "system/QtTimer.h"
#include "system/TerminationSignals.h"
#include "ui/Twips.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace lumetick;

TEST(Twips, ConvertsAtTheScreensDpi) {
    struct Case {
        double twips;
        double dpi;
        int px;
    } cases[] = {
        {1440, 96, 96},   {15, 96, 1},    {4050, 96, 270}, {1145, 96, 76}, {800, 96, 53},
        {1440, 120, 120}, {800, 144, 80}, {0, 96, 0},      {-15, 96, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.px) << c.twips << " twips at " << c.dpi;
    EXPECT_DOUBLE_EQ(pixelsToTwips(53, 96), 795);
}

TEST(Twips, ALengthReadsBackExactlyAsSetUntilThePixelsChange) {
    TwipsLength h;
    EXPECT_FALSE(h.hasSetValue());
    const int px = h.set(800, 96);
    EXPECT_EQ(px, 53);
    EXPECT_EQ(h.read(53, 96), 800) << "not 795 after a pixel round trip";
    EXPECT_EQ(h.read(60, 96), 900) << "a size the user dragged reads from the pixels";
    h.set(1145, 96);
    EXPECT_EQ(h.read(76, 96), 1145);
    EXPECT_EQ(h.read(53, 96), 795);
}

namespace {
struct Fixture {
    ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0))};
    VirtualScheduler sched{clock};
    std::vector<std::string> log;
    qint64 t0 = clock.now().toMSecsSinceEpoch();

    std::unique_ptr<Timer> timer(const std::string& name, int interval, qint64 blockMs = 0) {
        auto t = sched.create(interval);
        t->setHandler([this, name, blockMs] {
            log.push_back(name + "@" + std::to_string(clock.now().toMSecsSinceEpoch() - t0));
            clock.advance(blockMs);
        });
        return t;
    }
};
} // namespace

TEST(VirtualScheduler, EarliestDueFiresFirstAndTiesKeepCreationOrder) {
    Fixture f;
    auto a = f.timer("a", 500);
    auto b = f.timer("b", 250);
    auto c = f.timer("c", 750);
    a->setEnabled(true);
    b->setEnabled(true);
    c->setEnabled(true);
    f.sched.runFor(1500);
    const std::vector<std::string> expected = {"b@250",  "a@500",  "b@500",  "b@750",  "c@750", "a@1000",
                                               "b@1000", "b@1250", "a@1500", "b@1500", "c@1500"};
    EXPECT_EQ(f.log, expected);
    EXPECT_EQ(f.clock.now().toMSecsSinceEpoch() - f.t0, 1500);
}

TEST(VirtualScheduler, ABlockingHandlerMovesTheClockAndDueTimersFireOnceAfterwards) {
    Fixture f;
    auto fast = f.timer("fast", 100);
    auto slow = f.timer("slow", 1000, 2050); // blocks 2.05 s, like a sound
    fast->setEnabled(true);
    slow->setEnabled(true);
    f.sched.runFor(3300);
    // 20 ticks of "fast" fell due during the block: exactly one comes after
    // it, and the next one interval later; the blocking timer also fires
    // once right after its own block.
    const std::vector<std::string> expected = {"fast@100",  "fast@200",  "fast@300", "fast@400", "fast@500",
                                               "fast@600",  "fast@700",  "fast@800", "fast@900", "fast@1000",
                                               "slow@1000", "fast@3050", "slow@3050"};
    ASSERT_GE(f.log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(f.log.begin(), f.log.begin() + expected.size()), expected);
    // The slow handler blocked again from 3050 to 5100: once more, one tick.
    EXPECT_EQ(f.log[expected.size()], "fast@5100");
    EXPECT_EQ(f.log.size(), expected.size() + 1);
}

TEST(VirtualScheduler, EnablingAnEnabledTimerKeepsItsPhaseAndDisablingStopsIt) {
    Fixture f;
    auto t = f.timer("t", 500);
    t->setEnabled(true);
    f.sched.runFor(300);
    t->setEnabled(true); // no restart
    f.sched.runFor(300);
    EXPECT_EQ(f.log, std::vector<std::string>{"t@500"});
    t->setEnabled(false);
    f.sched.runFor(2000);
    EXPECT_EQ(f.log.size(), 1u);
    t->setEnabled(true); // a fresh start: first tick one interval later
    f.sched.runFor(500);
    EXPECT_EQ(f.log.back(), "t@3100");
}

TEST(VirtualScheduler, AHandlerCanStopItselfOrAnother) {
    Fixture f;
    std::unique_ptr<Timer> other = f.timer("other", 300);
    auto self = f.sched.create(200);
    int fired = 0;
    self->setHandler([&] {
        ++fired;
        self->setEnabled(false);
        other->setEnabled(false);
    });
    self->setEnabled(true);
    other->setEnabled(true);
    f.sched.runFor(2000);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(f.log.empty());
}

TEST(QtTimer, ArmsForTheNextGridPointOfItsIntervalPlusTheLead) {
    const int lead = QtTimer::kLeadMs;
    struct Case {
        qint64 now;
        int interval;
        int delay;
    } cases[] = {
        {1000, 500, lead},                                                      // on the grid: the lead of this point
        {1000 + lead, 500, 500},                                                // just fired: the next point
        {1001, 500, lead - 1},                                                  // late within the lead
        {1200, 500, 300 + lead}, {1499, 500, 1 + lead},      {3000, 750, lead}, // 750 ms grid, counted from the epoch
        {3100, 750, 650 + lead}, {1000250 + lead, 250, 250},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtTimer::delayToNextTick(c.now, c.interval), c.delay) << c.now << " / " << c.interval;
}

TEST(QtTimer, WithAHintArmsTheFirstGridPointAtOrAfterIt) {
    const int lead = QtTimer::kLeadMs;
    const qint64 minute = 60000; // a minute boundary, on every grid of 250, 500 and 750 ms
    struct Case {
        const char* what;
        qint64 now;
        int interval;
        qint64 hint;
        qint64 delay;
    } cases[] = {
        {"hint in the past: the next point", 1200, 500, 1000, 300 + lead},
        {"hint now: the next point", 1200, 500, 1200, 300 + lead},
        {"hint before the next point: that point", 1200, 500, 1250, 300 + lead},
        {"hint on a point's lead: that point", 1200, 500, 1503, 300 + lead},
        {"hint just after a point: the one after", 1200, 500, 1504, 800 + lead},
        {"hint on a boundary of the grid: its lead", 1200, 500, minute, minute - 1200 + lead},
        {"hint just before a boundary", 1200, 500, minute - 1, minute - 1200 + lead},
        {"hint on the lead of a boundary", 1200, 500, minute + lead, minute - 1200 + lead},
        {"750 ms grid, a minute boundary", 3100, 750, 2 * minute, 2 * minute - 3100 + lead},
        {"750 ms grid, second 1 of a minute", minute + 3, 750, minute + 1000, 1500},
        {"250 ms grid, hh:16:59", 3600000, 250, 3600000 + 1019000, 1019000 + lead},
        {"late within the lead, hint now", 1001, 500, 1001, lead - 1},
        {"a hint days ahead sleeps a day at most", 1000, 500, 1000 + 10 * 86400000LL, QtTimer::kMaxSleepMs + lead},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtTimer::delayToTick(c.now, c.interval, c.hint), c.delay) << c.what;
    // Without a hint (or a hint of now) nothing changes.
    for (qint64 now : {1000LL, 1001LL, 1003LL, 1499LL, 3100LL})
        for (int interval : {100, 250, 500, 750})
            EXPECT_EQ(QtTimer::delayToTick(now, interval, now), QtTimer::delayToNextTick(now, interval));
}

TEST(LocalClockText, UsesTheLocalesTimeWithSecondsAndNoZoneName) {
    const QTime t(21, 5, 9);
    struct Case {
        QLocale::Language lang;
        QLocale::Territory territory;
        const char* expected;
    } cases[] = {
        {QLocale::English, QLocale::UnitedStates, "9:05:09\u202fPM"},
        {QLocale::German, QLocale::Germany, "21:05:09"},
        {QLocale::C, QLocale::AnyTerritory, "21:05:09"},
    };
    for (const Case& c : cases) {
        const QLocale loc(c.lang, c.territory);
        QString text = localClockText(t, loc);
        // Some locale data put a narrow or plain blank before AM/PM.
        QString expected = QString::fromUtf8(c.expected);
        if (text.contains(u' '))
            expected.replace(QChar(0x202f), u' ');
        EXPECT_EQ(text, expected) << loc.name().toStdString() << " format " << localTimeFormat(loc).toStdString();
        EXPECT_FALSE(localTimeFormat(loc).contains(u't')) << loc.name().toStdString();
    }
}

// A storm of signals leaves one notice for the event loop: the handler never
// fills the socket (a full socket would block the program's thread inside
// the handler for good). The next signal after the notice was read is heard.
TEST(TerminationSignals, AStormOfSignalsLeavesOneNoticeAndTheNextIsHeard) {
    TerminationSignals termination;
    std::vector<int> heard;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, [&heard](int s) { heard.push_back(s); });

    for (int i = 0; i < 200; ++i)
        ::raise(SIGTERM);
    ::raise(SIGHUP);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<int>{SIGTERM});

    ::raise(SIGINT);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<int>{SIGTERM, SIGINT}));
}

// Signals that come after the close sequence, as the process ends, are
// still caught: the process ends with the status it chose, not by them.
TEST(TerminationSignals, ASignalWhileTheProcessEndsDoesNotKillIt) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            {
                TerminationSignals termination;
            }
            ::raise(sig);
            ::raise(sig);
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
}

namespace lumetick {
namespace {

// A held timer does not fire however many of its ticks fall due; released,
// it fires once from the event loop, and the ticks it missed are not made
// up; a timer beside it that is not held goes on meanwhile.
TEST(QtTimer, AHeldTimerFiresOnceAfterItsHoldAndMakesNothingUp) {
    QtTimer held(20);
    QtTimer beside(20);
    int heldFired = 0;
    int besideFired = 0;
    held.setHandler([&] { ++heldFired; });
    beside.setHandler([&] { ++besideFired; });
    held.setEnabled(true);
    beside.setEnabled(true);
    held.setHeld(true);
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(heldFired, 0);
    EXPECT_GE(besideFired, 2) << "the timer beside it was held too";
    EXPECT_TRUE(held.isHeld());

    held.setHeld(false);
    EXPECT_EQ(heldFired, 0) << "it fired inside the call that released it";
    // The due tick is a zero-delay shot: one pass of the event loop fires it.
    QCoreApplication::processEvents();
    EXPECT_EQ(heldFired, 1) << "a missed tick was made up, or the due one was lost";
    // Then it keeps its pace.
    QEventLoop again;
    held.setHandler([&] {
        ++heldFired;
        again.quit();
    });
    QTimer::singleShot(5000, &again, &QEventLoop::quit);
    again.exec();
    EXPECT_EQ(heldFired, 2);
}

} // namespace
} // namespace lumetick
