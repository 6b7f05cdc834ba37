// SPDX-License-Identifier: GPL-3.0-or-later
// The text conversions of the settings store and the limits of a stored
// window position.
#include "model/SettingsText.h"

#include <gtest/gtest.h>

#include <limits>

// Failure messages show texts as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace lumetick;

// After leading whitespace, the longest leading number is read. "12abc" gives 12, "1.2.3" gives
// 1.2, "1,5" gives 1 (a comma is no decimal point), and "1e" and "1e+" give 1 (an unfinished
// exponent is dropped). No digits, a space after the sign, or "1e400", which overflows a double,
// all give 0.
TEST(SettingsConversions, NumericValueOfAText) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1125", 1125},   {"-15", -15},       {"  1125", 1125},
        {"\t42", 42},     {"abc", 0},         {"", 0},
        {" ", 0},         {"-", 0},           {".", 0},
        {"12abc", 12},    {"1125.5", 1125.5}, {".5", 0.5},
        {"-.5", -0.5},    {"+7", 7},          {"1.2.3", 1.2},
        {"1,5", 1},       {"1e3", 1000},      {"1E-1", 0.1},
        {"1e", 1},        {"1e+", 1},         {"0012", 12},
        {"10080", 10080}, {"11325", 11325},   {"- 5", 0},
        {"x12", 0},       {"1e400", 0},       {"-2147483633", -2147483633.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(numericValue(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(SettingsConversions, NearestSigned32BitInteger) {
    struct Case {
        double value;
        std::optional<std::int32_t> result;
    } cases[] = {
        {0, 0},
        {2.4, 2},
        {2.6, 3},
        {2.5, 2}, // halves go to the even neighbour
        {3.5, 4},
        {-2.5, -2},
        {2147483647, 2147483647},
        {2147483647.4, 2147483647},
        {2147483647.6, {}},
        {2147483648.0, {}},
        {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
        {-2147483649.0, {}},
        {1e300, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInt32(c.value), c.result) << c.value;
}

// A text becomes a number rounded as above (255.5 gives 256) and is kept as its unsigned 32 bits.
// It is accepted only as a plain value up to 0x00FFFFFF, or as 0x80000000 plus an index fitting
// one byte. Values outside the signed range give empty, while a non-number reads as 0, black.
TEST(SettingsConversions, ColoursReadAndWrittenAsSignedDecimal) {
    struct Case {
        const char* text;
        std::optional<OleColor> color;
    } cases[] = {
        {"-2147483633", kButtonFace},
        {"-2147483630", kButtonText},
        {"255", kRed},
        {"16711680", kBlue},
        {"0", 0},
        {"16777215", 0x00FFFFFF},
        {"abc", 0}, // a text that is not a number reads as 0: black
        {"255.5", 256},
        {"-2147483648", 0x80000000},
        {"4294967295", {}}, // beyond the signed 32-bit range: left as it stands
        {"2147483648", {}},
        {"16777216", {}},    // top byte 0x01: no colour
        {"-1", {}},          // 0xFFFFFFFF
        {"-2147483137", {}}, // 0x800001FF: a system index beyond a byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorOfText(QString::fromLatin1(c.text)), c.color) << '"' << c.text << '"';

    // Colours are written as signed decimal, so system colours come out negative. Each written
    // text must read back as the same colour.
    struct Written {
        OleColor color;
        const char* text;
    } written[] = {
        {kButtonFace, "-2147483633"}, {kButtonText, "-2147483630"}, {kRed, "255"}, {kBlue, "16711680"}, {0, "0"},
        {kLightYellow, "12648447"},
    };
    for (const Written& w : written) {
        EXPECT_EQ(colorText(w.color), QString::fromLatin1(w.text));
        EXPECT_EQ(colorOfText(colorText(w.color)), w.color);
    }
}

// "True" and "False" match in any letter case, with surrounding spaces ignored. A finite number
// also counts, nonzero as ticked. "nan", "1e999", empty text and words like "yes" or "Truex" give
// empty.
TEST(SettingsConversions, TickMarks) {
    struct Case {
        const char* text;
        std::optional<bool> ticked;
    } cases[] = {
        {"True", true},   {"TRUE", true},   {"true", true},   {"tRuE", true}, {"False", false},
        {"FALSE", false}, {"false", false}, {"1", true},      {"0", false},   {"-1", true},
        {"2.5", true},    {"0.0", false},   {" True ", true}, {"", {}},       {"yes", {}},
        {"Truex", {}},    {"abc", {}},      {"nan", {}},      {"1e999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(booleanOfText(QString::fromLatin1(c.text)), c.ticked) << '"' << c.text << '"';
    // The words written are capitalised, one of the forms the reader above accepts.
    EXPECT_EQ(tickText(true), QStringLiteral("True"));
    EXPECT_EQ(tickText(false), QStringLiteral("False"));
}

// Whole numbers are written without a decimal point, and negative zero as "0"; fractions keep
// their digits.
TEST(SettingsConversions, PositionsWrittenAsDigitsAndReadBack) {
    struct Case {
        double twips;
        const char* text;
    } cases[] = {
        {1125, "1125"}, {855, "855"}, {0, "0"}, {-0.0, "0"}, {-15, "-15"}, {10080, "10080"}, {1125.5, "1125.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(positionText(c.twips), QString::fromLatin1(c.text)) << c.twips;
    // Whatever the program writes reads back as the same single-precision number.
    for (double t : {0.1, 1125.25, 1234.567, 66.66667, -30.5, 123456789.0, 1e12})
        EXPECT_EQ(float(numericValue(positionText(t))), float(t)) << t << " " << positionText(t).toStdString();
}

// A value outside 0 to its axis's limit goes to 0, not to the nearer bound. So 11325 is kept on
// the left axis but zeroed on the top one, and 10080.5 just past the top limit becomes 0.
TEST(SettingsConversions, PositionLimitsGoToZeroOnTheirOwnAxis) {
    struct Case {
        const char* text;
        double limit;
        double result;
    } cases[] = {
        {"-15", kMaxTopTwips, 0},     {"10080", kMaxTopTwips, 10080}, {"11325", kMaxTopTwips, 0},
        {"10080.5", kMaxTopTwips, 0}, {"0", kMaxTopTwips, 0},         {"11325", kMaxLeftTwips, 11325},
        {"22650", kMaxLeftTwips, 0},  {"abc", kMaxLeftTwips, 0},      {"-0.5", kMaxLeftTwips, 0},
        {"1e30", kMaxLeftTwips, 0},   {"3000", kMaxLeftTwips, 3000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampPosition(numericValue(QString::fromLatin1(c.text)), c.limit), c.result) << c.text;
}
