// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's tooltip.
#include "model/AlarmRules.h"
#include "model/TrayText.h"

#include <gtest/gtest.h>

using namespace lumetick;

TEST(TrayText, CountdownWhileRunningAndTheUtcClockWhileStopped) {
    struct Case {
        bool running;
        qint64 elapsed;
        const char* utc;
        const char* expected;
    } cases[] = {
        {true, 0, "9:07", "( 10 ) Lumetick"},
        {true, 3, "9:07", "( 7 ) Lumetick"},
        {true, 9, "", "( 1 ) Lumetick"},
        // The alarm minute, before the next cycle starts.
        {true, 10, "9:07", "( 1 ) Lumetick"},
        // A minute passed unseen, and a clock set back before the start.
        {true, 12, "9:07", "( 1 ) Lumetick"},
        {true, -1, "9:07", "( 10 ) Lumetick"},
        {false, 0, "9:07", "9:07 Zulu"},
        {false, 3, "23:59", "23:59 Zulu"},
        {false, 0, "0:45", "0:45 Zulu"},
        // No zone chosen yet: the UTC clock has no text.
        {false, 0, "", "Lumetick"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trayToolTip(c.running ? std::optional(countdownMinutesLeft(c.elapsed)) : std::nullopt,
                              QString::fromLatin1(c.utc)),
                  QString::fromLatin1(c.expected))
            << (c.running ? "running " : "stopped ") << c.elapsed << " " << c.utc;
}
