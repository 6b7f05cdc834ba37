// SPDX-License-Identifier: GPL-3.0-or-later
// The system clock's synchronisation: the operator's text, the caption's
// mark, when the kernel is asked again, and the real kernel read.
#include "system/ClockSync.h"
#include "system/ClockSyncWatch.h"
#include "support/ManualClock.h"
#include "support/StandInClockSync.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Google Test uses this overload to print QString values, so a failing comparison shows the text
// in quotes rather than raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace lumetick;
using State = ClockSyncStatus::State;

TEST(ClockSync, TextAndMarkFollowTheKernelState) {
    struct Case {
        State state;
        // Microseconds: the texts show 2499 rounding down to 2 ms and 2500 rounding up to 3 ms.
        qint64 errorUs;
        const char* text;
        bool marked;
    } cases[] = {
        {State::Synchronised, 2000, "System clock synchronised, estimated error 2 ms", false},
        {State::Synchronised, 2499, "System clock synchronised, estimated error 2 ms", false},
        {State::Synchronised, 2500, "System clock synchronised, estimated error 3 ms", false},
        {State::Synchronised, 1000, "System clock synchronised, estimated error 1 ms", false},
        {State::Synchronised, 999, "System clock synchronised, estimated error under 1 ms", false},
        {State::Synchronised, 0, "System clock synchronised, estimated error under 1 ms", false},
        {State::Synchronised, -5, "System clock synchronised, estimated error under 1 ms", false},
        {State::Synchronised, 16000000, "System clock synchronised, estimated error 16000 ms", false},
        {State::NotSynchronised, 0, "System clock NOT synchronised", true},
        {State::NotSynchronised, 16000000, "System clock NOT synchronised", true},
        {State::Unknown, 0, "System clock synchronisation unknown", false},
    };
    // Below 1000 µs, zero and negative errors included, the text says "under 1 ms". Only
    // NotSynchronised marks the caption, and its text ignores the error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ClockSyncStatus s{c.state, c.errorUs};
        EXPECT_EQ(clockSyncText(s), QString::fromLatin1(c.text));
        EXPECT_EQ(clockSyncMarked(s), c.marked);
    }
}

// The cases show that a null last read is always due, and that 59999 ms after a read is not due
// while 60 s is. A now earlier than the last read also counts as due, so setting the clock back
// cannot hold off the next read.
TEST(ClockSync, ReadAtMostOnceAMinute) {
    const QDateTime t0(QDate(2026, 3, 29), QTime(10, 0, 0));
    struct Case {
        QDateTime last;
        QDateTime now;
        bool due;
        const char* what;
    } cases[] = {
        {QDateTime(), t0, true, "never read"},
        {t0, t0, false, "just read"},
        {t0, t0.addMSecs(59999), false, "a moment short of a minute"},
        {t0, t0.addSecs(60), true, "a minute on"},
        {t0, t0.addSecs(3600), true, "an hour on"},
        {t0, t0.addSecs(-1), true, "the clock was set back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clockSyncReadDue(c.last, c.now), c.due);
    }
}

TEST(ClockSync, WatchAsksTheKernelOnceAMinuteAndReportsEachRead) {
    ManualClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    test::StandInClockSync kernel;
    ClockSyncWatch watch(clock, kernel);
    QSignalSpy reads(&watch, &ClockSyncWatch::statusRead);
    // Two updates of the UTC clock a second for five minutes.
    for (int i = 0; i < 600; ++i) {
        // i = 250 is 125 s in. The next read, at i = 360 (180 s), is the fourth, which is index 3
        // below.
        if (i == 250)
            kernel.status = {State::NotSynchronised, 0};
        watch.refresh();
        clock.advance(500);
    }
    EXPECT_EQ(kernel.reads, 5);
    ASSERT_EQ(reads.count(), 5);
    EXPECT_EQ(reads.at(3).at(0).value<ClockSyncStatus>().state, State::NotSynchronised)
        << "the first read after the change sees it";
    // The watch keeps the last status it read until the next read.
    EXPECT_EQ(watch.status().state, State::NotSynchronised);
}

// The real kernel answers an unprivileged read with one of the two states.
TEST(ClockSync, KernelReadNeedsNoPrivileges) {
    KernelClockSync kernel;
    const ClockSyncStatus s = kernel.read();
    EXPECT_NE(s.state, State::Unknown);
}
