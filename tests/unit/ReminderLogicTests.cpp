// SPDX-License-Identifier: GPL-3.0-or-later
// The station ID reminder's and the WWV announcement's decisions.
#include "model/AlarmRules.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumetick;

namespace {
// Builds a local time on a fixed date; day 12 is the default, so passing 13 moves a case across
// midnight into the next day.
QDateTime at(int h, int m, int s, int day = 12) { return QDateTime(QDate(2026, 12, day), QTime(h, m, s)); }
// Gives the same date's local moment as milliseconds since the epoch, with a millisecond part,
// which the wake-hint cases compare against.
qint64 ms(int h, int m, int s, int milli = 0) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, milli)).toMSecsSinceEpoch(); }
} // namespace

// minutesElapsed counts minute boundaries crossed, not 60-second spans: from 10:00:45, 10:01:00
// already counts 1. The date is part of the count, so 23:55:30 to 00:05:01 the next day gives 10,
// and a clock set back to 9:59:00 gives -1.
TEST(ReminderLogic, ElapsedCountsMinuteBoundariesWithTheDate) {
    struct Case {
        QDateTime start, now;
        qint64 elapsed;
    } cases[] = {
        {at(10, 0, 45), at(10, 0, 45), 0},     {at(10, 0, 45), at(10, 0, 59), 0},  {at(10, 0, 45), at(10, 1, 0), 1},
        {at(10, 0, 45), at(10, 9, 59), 9},     {at(10, 0, 45), at(10, 10, 0), 10}, {at(10, 0, 45), at(10, 10, 59), 10},
        {at(23, 55, 30), at(0, 4, 0, 13), 9},                                     // across midnight
        {at(23, 55, 30), at(0, 5, 1, 13), 10}, {at(10, 0, 45), at(9, 59, 0), -1}, // the clock set back
        {at(10, 0, 45), at(10, 12, 0), 12},                                       // a minute passed unseen
    };
    for (const Case& c : cases)
        EXPECT_EQ(minutesElapsed(c.start, c.now), c.elapsed)
            << c.start.toString().toStdString() << " -> " << c.now.toString().toStdString();
}

// Elapsed minutes 0 to 9 give titles counting down from "( 10 )" to "( 1 )". A negative elapsed,
// or 10 and more, gives an empty optional, meaning no countdown title.
TEST(ReminderLogic, CountdownTitles) {
    for (int e = 0; e <= 9; ++e)
        EXPECT_EQ(countdownTitle(e), QStringLiteral("( %1 ) Lumetick").arg(10 - e)) << e;
    EXPECT_EQ(countdownTitle(0), QStringLiteral("( 10 ) Lumetick"));
    EXPECT_EQ(countdownTitle(9), QStringLiteral("( 1 ) Lumetick"));
    for (int e : {-5, -1, 10, 11, 100})
        EXPECT_FALSE(countdownTitle(e).has_value()) << e;
}

// Only elapsed 10 at second 1 is the alarm. Elapsed 10 from second 2 on restarts, and so does any
// elapsed above 10 at any second. So a minute 10 that passed unseen (11, or 1440 a day later)
// restarts without alarming, and second 0 of minute 10 does neither.
TEST(ReminderLogic, AlarmAndRestartMoments) {
    struct Case {
        qint64 elapsed;
        int second;
        bool alarm, restart;
    } cases[] = {
        {10, 0, false, false}, {10, 1, true, false},  {10, 2, false, true},
        {10, 59, false, true}, {9, 1, false, false},  {9, 30, false, false},
        {0, 1, false, false},  {-1, 1, false, false}, {-1, 30, false, false},
        {11, 1, false, true},  {11, 30, false, true}, {1440, 0, false, true}, // alarm minute passed unseen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAlarmMoment(c.elapsed, c.second), c.alarm) << c.elapsed << "/" << c.second;
        EXPECT_EQ(isRestart(c.elapsed, c.second), c.restart) << c.elapsed << "/" << c.second;
    }
}

// Only second 59 of minute 16 acts. A ticked sound wins over silent, so both ticked enable the WWV
// timer. Silent alone enables the silent timer. The 59:16 case catches swapped arguments.
TEST(ReminderLogic, WwvTriggerByTheTwoTicks) {
    struct Case {
        int minute, second;
        bool sound, silent;
        WwvTrigger expected;
    } cases[] = {
        {16, 59, true, true, WwvTrigger::EnableWwvTimer},
        {16, 59, true, false, WwvTrigger::EnableWwvTimer},
        {16, 59, false, true, WwvTrigger::EnableSilentTimer},
        {16, 59, false, false, WwvTrigger::Nothing},
        {16, 58, true, true, WwvTrigger::Nothing},
        {17, 59, true, true, WwvTrigger::Nothing},
        {16, 0, true, true, WwvTrigger::Nothing},
        {59, 16, true, true, WwvTrigger::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wwvTrigger(c.minute, c.second, c.sound, c.silent), c.expected)
            << c.minute << ":" << c.second << " " << c.sound << c.silent;
}

// The hint depends on the title now shown. If it already matches the countdown, the next minute
// boundary is due (10:00:50 gives 10:01:00). If it doesn't match, or this second acts, the hint is
// now. In second 0 of the alarm minute the hint is second 1, the alarm second.
TEST(ReminderLogic, WakeHintIsTheNextMomentATickActs) {
    const QDateTime start = at(10, 0, 45);
    struct Case {
        const char* what;
        qint64 now;
        const char* title;
        qint64 hint;
    } cases[] = {
        {"countdown shown: the next minute", ms(10, 0, 50), "( 10 ) Lumetick", ms(10, 1, 0)},
        {"countdown not shown yet: now", ms(10, 0, 50), "Lumetick", ms(10, 0, 50)},
        {"title replaced: now", ms(10, 5, 10), "Station ID Reminder", ms(10, 5, 10)},
        {"on a boundary, shown", ms(10, 5, 0), "( 5 ) Lumetick", ms(10, 6, 0)},
        {"last countdown minute", ms(10, 9, 59, 999), "( 1 ) Lumetick", ms(10, 10, 0)},
        {"alarm minute, second 0: second 1", ms(10, 10, 0), "( 1 ) Lumetick", ms(10, 10, 1)},
        {"alarm minute, end of second 0", ms(10, 10, 0, 999), "( 1 ) Lumetick", ms(10, 10, 1)},
        {"alarm second: now", ms(10, 10, 1), "( 1 ) Lumetick", ms(10, 10, 1)},
        {"restart seconds: now", ms(10, 10, 30), "Station ID Reminder", ms(10, 10, 30)},
        {"alarm minute missed: now", ms(10, 12, 0, 400), "( 1 ) Lumetick", ms(10, 12, 0, 400)},
        {"clock set back before the start: the next minute", ms(9, 58, 30), "( 10 ) Lumetick", ms(9, 59, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reminderWakeMs(start, c.now, QString::fromLatin1(c.title)), c.hint) << c.what;

    // The minute boundaries are those of the start's offset, as
    // minutesElapsed counts them: here an offset with seconds.
    const QTimeZone odd(3600 + 30);
    const QDateTime oddStart(QDate(2026, 12, 12), QTime(10, 0, 45), odd);
    const qint64 now = oddStart.addSecs(20).toMSecsSinceEpoch(); // 10:01:05 there
    EXPECT_EQ(reminderWakeMs(oddStart, now, QStringLiteral("( 9 ) Lumetick")),
              QDateTime(QDate(2026, 12, 12), QTime(10, 2, 0), odd).toMSecsSinceEpoch());
}

// Anywhere inside second :16:59 of an hour, even at .999, the hint is now; otherwise it is the
// next xx:16:59.000. From 23:30:00, 2819000 ms is 46 min 59 s, landing on 00:16:59 the next day.
TEST(ReminderLogic, WwvWakeHintIsTheNextSecondThatReadsSixteenFiftyNine) {
    struct Case {
        qint64 now, hint;
    } cases[] = {
        {ms(10, 0, 0), ms(10, 16, 59)},          {ms(10, 16, 58, 999), ms(10, 16, 59)},
        {ms(10, 16, 59), ms(10, 16, 59)},        {ms(10, 16, 59, 999), ms(10, 16, 59, 999)},
        {ms(10, 17, 0), ms(11, 16, 59)},         {ms(10, 59, 59), ms(11, 16, 59)},
        {ms(23, 30, 0), ms(23, 30, 0) + 2819000}, // across midnight: 00:16:59
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextWwvMomentMs(c.now), c.hint) << QDateTime::fromMSecsSinceEpoch(c.now).toString().toStdString();
}
