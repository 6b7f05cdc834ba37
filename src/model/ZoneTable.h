// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace lumetick {

// A zone's position in the table and in the zone dialog's list: 0 (11 hours
// behind UTC) to 28 (12 hours ahead).
using ZoneIndex = int;

struct ZoneEntry {
    ZoneIndex Index;
    const char* ListText;    // the entry of the zone dialog's list
    const char* Description; // the dialog's description while this zone is current
    const char* TimerName;   // the zone's updater timer on the zone dialog
    double HoursToUtc;       // UTC = local time + HoursToUtc, modulo 24 hours
};

inline constexpr int kZoneCount = 29;

// The 29 fixed-offset zones in index order. The texts are shown as they
// stand: two blanks after a semicolon, and "To" with a capital T in the
// description of UTC itself.
inline constexpr std::array<ZoneEntry, kZoneCount> ZoneTable{{
    {0, "+11 Hours to UTC", "11 Hours Behind UTC Time", "tmr11Behind", 11},
    {1, "+10 Hours to UTC;  Hawaii", "10 Hours Behind UTC Time", "tmr10Behind", 10},
    {2, "+9 Hours to UTC;  Alaska ST", "9 Hours Behind UTC Time", "tmr9Behind", 9},
    {3, "+8 Hours to UTC;  PST-Alaska DT", "8 Hours Behind UTC Time", "tmr8Behind", 8},
    {4, "+7 Hours to UTC;  MST-PDT", "7 Hours Behind UTC Time", "tmr7Behind", 7},
    {5, "+6 Hours to UTC;  CST-MDT", "6 Hours Behind UTC Time", "tmr6Behind", 6},
    {6, "+5 Hours to UTC;  EST-CDT", "5 Hours Behind UTC Time", "tmr5Behind", 5},
    {7, "+4 Hours to UTC;  AST-EDT", "4 Hours Behind UTC Time", "tmr4Behind", 4},
    {8, "+3.5 Hours to UTC", "3.5 Hours Behind UTC Time", "tmr3_5Behind", 3.5},
    {9, "+3 Hours to UTC", "3 Hours Behind UTC Time", "tmr3Behind", 3},
    {10, "+2.5 Hours to UTC", "2.5 Hours Behind UTC Time", "tmr2_5Behind", 2.5},
    {11, "+2 Hours to UTC", "2 Hours Behind UTC Time", "tmr2Behind", 2},
    {12, "+1 Hour to UTC", "1 Hour Behind UTC Time", "tmr1Behind", 1},
    {13, "00 Hours to UTC, GMT", "00 Hours To UTC Time", "tmrGMT", 0},
    {14, "-1 Hour from UTC", "1 Hour Before UTC Time", "tmr1Before", -1},
    {15, "-2 Hours from UTC", "2 Hours Before UTC Time", "tmr2Before", -2},
    {16, "-3 Hours from UTC", "3 Hours Before UTC Time", "tmr3Before", -3},
    {17, "-4 Hours from UTC", "4 Hours Before UTC Time", "tmr4Before", -4},
    {18, "-5 Hours from UTC", "5 Hours Before UTC Time", "tmr5Before", -5},
    {19, "-6 Hours from UTC", "6 Hours Before UTC Time", "tmr6Before", -6},
    {20, "-7 Hours from UTC", "7 Hours Before UTC Time", "tmr7Before", -7},
    {21, "-8 Hours from UTC", "8 Hours Before UTC Time", "tmr8Before", -8},
    {22, "-9 Hours from UTC", "9 Hours Before UTC Time", "tmr9Before", -9},
    {23, "-9.5 Hours from UTC", "9.5 Hours Before UTC Time", "tmr9_5Before", -9.5},
    {24, "-10 Hours from UTC", "10 Hours Before UTC Time", "tmr10Before", -10},
    {25, "-10.5 Hours from UTC", "10.5 Hours Before UTC Time", "tmr10_5Before", -10.5},
    {26, "-11 Hours from UTC", "11 Hours Before UTC Time", "tmr11Before", -11},
    {27, "-11.5 Hours from UTC", "11.5 Hours Before UTC Time", "tmr11_5Before", -11.5},
    {28, "-12 Hours from UTC", "12 Hours Before UTC Time", "tmr12Before", -12},
}};

// The zone that a `TimeZone` text selects: the text, blanks around it
// aside, reads as a number that equals a zone index ("8", " 8", "08" and
// "8.0" all select zone 8). Empty text, text that is not wholly a number
// ("8abc"), a fraction ("8.5") and numbers outside 0 to 28 select no zone.
std::optional<ZoneIndex> selectedZone(const QString& timeZone);

} // namespace lumetick
