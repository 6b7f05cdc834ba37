// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the lines between the program and its sound helper that say
// where a sound plays and how loud, and the helper's list of outputs: what
// each side takes, and what it turns down, hostile texts included.
#include "sound/SoundHelperProtocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace lumetick;
using namespace lumetick::soundhelper;

// volumeField takes only plain decimal digits whose value is 0 to 100, leading zeros allowed, as
// 007 gives 7; a sign, a space on either side, another base, a fraction, an exponent, a trailing
// byte, empty text or a run of digits too long for any integer gives no value.
TEST(SoundProtocol, VolumeField) {
    struct Case {
        QByteArray text;
        std::optional<int> percent;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"50", 50},
        {"100", 100},
        {"007", 7},
        {"101", std::nullopt},
        {"999", std::nullopt},
        {"1000", std::nullopt},
        {"4294967346", std::nullopt}, // 2^32 + 50: no wrap-around to 50
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5%", std::nullopt},
        {"0x10", std::nullopt},
        {"1e2", std::nullopt},
        {"50.5", std::nullopt},
        {"", std::nullopt},
        {QByteArray("5\0", 2), std::nullopt},
        {QByteArray(70000, '9'), std::nullopt},
    };
    for (const Case& c : cases) {
        // Only the first 40 bytes go into the trace, so the 70000-digit case does not flood the
        // failure message.
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(volumeField(c.text), c.percent);
    }
}

// deviceField decodes percent escapes, as %3A gives a colon, then checks the decoded name: a
// space, tab, newline, NUL or escape byte, bytes that are not valid UTF-8, an overlong form, a
// lone surrogate, a right-to-left override, a broken escape or a length over kMaxDeviceNameBytes
// gives no value, while empty text gives an empty name rather than a refusal.
TEST(SoundProtocol, DeviceField) {
    // Plain ASCII, so its UTF-8 length is exactly kMaxDeviceNameBytes; one byte more is refused.
    const QString longest(kMaxDeviceNameBytes, QLatin1Char('a'));
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<QString> device;
    } cases[] = {
        {"the default", "", QString()},
        {"a sink", "alsa_output.usb-Burr-Brown_from_TI_USB_Audio_CODEC-00.analog-stereo",
         QStringLiteral("alsa_output.usb-Burr-Brown_from_TI_USB_Audio_CODEC-00.analog-stereo")},
        {"percent-encoded", "bluez_output.00%3A1A%3A7D.a2dp-sink", QStringLiteral("bluez_output.00:1A:7D.a2dp-sink")},
        {"UTF-8", encode(QStringLiteral("Ausgang-\u00e4")), QStringLiteral("Ausgang-\u00e4")},
        {"at the length limit", longest.toUtf8(), longest},
        {"over the length limit", (longest + QLatin1Char('a')).toUtf8(), std::nullopt},
        {"far over it", QByteArray(100000, 'a'), std::nullopt},
        {"a space", "two words", std::nullopt},
        {"an encoded space", "two%20words", std::nullopt},
        {"an encoded tab", "a%09b", std::nullopt},
        {"an encoded newline", "a%0Ab", std::nullopt},
        {"a NUL", "a%00b", std::nullopt},
        {"an escape", "a%1B[2Jb", std::nullopt},
        {"not UTF-8", "a%FF%FEb", std::nullopt},
        {"an overlong UTF-8 slash", "a%C0%AFb", std::nullopt},
        {"a lone surrogate", "a%ED%A0%80b", std::nullopt},
        {"a right-to-left override", "a%E2%80%AEb", std::nullopt},
        {"a broken escape", "a%zzb", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deviceField(c.text), c.device);
    }
}

// What the helper writes of an output, the program reads back as it was;
// lines that are not an output's are not taken.
TEST(SoundProtocol, DeviceListLines) {
    // The description holds a tab, which the refused no-tab line shows to be the separator between
    // name and description, so this also checks that deviceListLine does not let it split the
    // line.
    const SoundDevice usb{QStringLiteral("alsa_output.usb"), QStringLiteral("USB Audio CODEC\tAnalog Stereo"), false};
    const std::optional<SoundDevice> back = deviceListEntry(deviceListLine(usb));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, usb.name);
    // A control character in a description is a space once read.
    EXPECT_EQ(back->description, QStringLiteral("USB Audio CODEC Analog Stereo"));
    EXPECT_FALSE(back->isDefault);
    // An entry for the default output with an empty description keeps its name and its default
    // flag.
    const std::optional<SoundDevice> def = deviceListEntry(deviceListLine({usb.name, {}, true}));
    ASSERT_TRUE(def.has_value());
    EXPECT_TRUE(def->isDefault);
    EXPECT_EQ(def->name, usb.name);

    struct Case {
        const char* name;
        QByteArray line;
    } refused[] = {
        {"no tab", "output alsa_output.usb"},
        {"an empty name", "output \tUSB"},
        {"an empty default", "default "},
        {"a name with a space", "output two words\tUSB"},
        {"a name that is not UTF-8", "output a%FF\tUSB"},
        {"another word", "sink alsa_output.usb\tUSB"},
        {"nothing", ""},
    };
    // Each refused line breaks the form of an entry in one way, and none yields a device.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(deviceListEntry(c.line).has_value());
    }
    // A description is cut at 200 characters.
    const std::optional<SoundDevice> longText = deviceListEntry("output x\t" + QByteArray(5000, 'd'));
    ASSERT_TRUE(longText.has_value());
    EXPECT_EQ(longText->description.size(), 200);
}

// The moment of an `at` line: plain digits for a moment a little ahead of
// now; a moment passed, far ahead, signed, spaced, overflowing or not a
// number is no moment.
TEST(SoundProtocol, AtField) {
    // A fixed now keeps every moment below the same from run to run; atField takes now as an
    // argument, so no real clock is read.
    const qint64 now = 1797000000000; // 2026-12-12, in milliseconds
    // Writes a moment as plain decimal digits, the only form atField takes.
    const auto text = [](qint64 ms) { return QByteArray::number(ms); };
    // A moment is taken only if it is later than now and no later than now + kMaxAtLeadMs: now
    // itself is refused and now + 1 taken, and since an hour ahead, now + 3600000, is refused,
    // that lead is under an hour.
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<qint64> moment;
    } cases[] = {
        {"a moment ahead", text(now + 1500), now + 1500},
        {"the next millisecond", text(now + 1), now + 1},
        {"the furthest ahead taken", text(now + kMaxAtLeadMs), now + kMaxAtLeadMs},
        {"leading zeros", "0" + text(now + 20), now + 20},
        {"just past the furthest", text(now + kMaxAtLeadMs + 1), std::nullopt},
        {"an hour ahead", text(now + 3600 * 1000), std::nullopt},
        {"now", text(now), std::nullopt},
        {"a moment passed", text(now - 1), std::nullopt},
        {"the epoch", "0", std::nullopt},
        {"in seconds, not milliseconds", text(now / 1000 + 2), std::nullopt},
        {"signed", "+" + text(now + 1500), std::nullopt},
        {"negative", "-" + text(now + 1500), std::nullopt},
        {"a space before", " " + text(now + 1500), std::nullopt},
        {"a space after", text(now + 1500) + " ", std::nullopt},
        {"a fraction", text(now + 1500) + ".5", std::nullopt},
        {"hexadecimal", "0x" + QByteArray::number(now + 1500, 16), std::nullopt},
        {"exponent", "1.797e12", std::nullopt},
        {"overflows 64 bits to a moment ahead", "18446744073709551616", std::nullopt},
        {"2^64 + the moment", QByteArray::number(quint64(now + 1500)) + "0000000000000000000", std::nullopt},
        {"sixteen digits", "1" + QByteArray(15, '0'), std::nullopt},
        {"empty", "", std::nullopt},
        {"a NUL inside", text(now + 1500).insert(3, '\0'), std::nullopt},
        {"a line's worth of digits", QByteArray(70000, '9'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(atField(c.text, now), c.moment);
    }
}
