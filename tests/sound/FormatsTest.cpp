// SPDX-License-Identifier: GPL-3.0-or-later
// FLAC, Ogg Vorbis, Opus and MP3 files through the real helper: each plays
// to its end however short the program's answer time, because the helper
// says how long the sound it decoded lasts; and a truncated or hostile file
// of each format is silence and one line on standard error, never a crash
// of the helper and never more memory than the limit on decoded samples.
// The files are made here by sox and ffmpeg, and broken here.

#include "FormatFiles.h"
#include "SoundTestSupport.h"

#include "system/ProcessSoundPlayer.h"
#include "PlayToEnd.h"
#include "sound/SdlSoundPlayer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace lumetick::soundtest {
namespace {

// Reads a number from /proc/self/status, in kB.
long long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int lineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Runs `action` with standard error, the helper's as well, kept.
std::string stderrOf(const std::function<void()>& action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

class SoundDiskFormats : public ::testing::TestWithParam<FormatInfo> {
protected:
    void SetUp() override {
        if (const QString why = encodersMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (!useAudioDriver("disk"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
        setEnv("SDL_DISKAUDIOFILE", dir_.filePath("device-output.raw"));
    }

    QTemporaryDir dir_;
};

// The program gives a helper its answer time past the sound's length: a
// sound longer than that time is not cut off.
TEST_P(SoundDiskFormats, ASoundLongerThanTheAnswerTimePlaysToItsEnd) {
    const QString file = dir_.filePath(QStringLiteral("long.") + QLatin1String(GetParam().suffix));
    QString why;
    ASSERT_TRUE(makeSoundFile(GetParam().format, file, 2.5, GetParam().format == Format::Opus ? 48000 : 22050, 1, &why))
        << why.toStdString();
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER), 1000);
    const double seconds = secondsTaken([&] { soundtest::play(player, file); });
    EXPECT_EQ(player.lastProblem().toStdString(), "");
    EXPECT_GE(seconds, 2.4) << "the sound was ended before its end";
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundDiskFormats, ::testing::ValuesIn(allFormats()),
                         [](const auto& info) { return std::string(info.param.name); });

// A broken file: how it is made from a good one, and the cause the player
// gives.
struct BrokenCase {
    std::string name;
    Format format;
    double seconds;
    std::function<bool(QByteArray& bytes)> breakIt;
    const char* cause;
};

bool truncate(QByteArray& bytes) {
    bytes.truncate(bytes.size() / 2);
    return true;
}

// Pseudo-random bytes from a third of the file to its end, the headers left
// as they were.
bool garble(QByteArray& bytes) {
    std::mt19937 random(7);
    for (qsizetype i = bytes.size() / 3; i < bytes.size(); ++i)
        bytes[i] = char(random() & 0xFF);
    return true;
}

// FLAC's STREAMINFO block follows "fLaC" and its own 4-byte header; its
// 36-bit count of samples ends at its 18th byte.
bool flacClaimsDays(QByteArray& bytes) {
    if (!bytes.startsWith("fLaC") || bytes.size() < 26)
        return false;
    bytes[8 + 13] = char(bytes[8 + 13] | 0x0F);
    for (int i = 14; i < 18; ++i)
        bytes[8 + i] = char(0xFF);
    return true;
}

bool flacLengthUnknown(QByteArray& bytes) {
    if (!bytes.startsWith("fLaC") || bytes.size() < 26)
        return false;
    bytes[8 + 13] = char(bytes[8 + 13] & 0xF0);
    for (int i = 14; i < 18; ++i)
        bytes[8 + i] = 0;
    return true;
}

// The frame count of LAME's Info (or Xing) header: an MP3 that claims
// hours and holds a second.
bool mp3ClaimsHours(QByteArray& bytes) {
    qsizetype at = bytes.indexOf("Info");
    if (at < 0)
        at = bytes.indexOf("Xing");
    if (at < 0 || at + 12 > bytes.size() || (bytes[at + 7] & 1) == 0)
        return false;
    bytes[at + 8] = 0;
    bytes[at + 9] = char(0xFF);
    bytes[at + 10] = char(0xFF);
    bytes[at + 11] = char(0xFF);
    return true;
}

std::vector<BrokenCase> brokenCases() {
    std::vector<BrokenCase> cases;
    for (const FormatInfo& f : allFormats()) {
        cases.push_back({std::string(f.name) + "_truncated", f.format, 1.0, truncate, "format"});
        cases.push_back({std::string(f.name) + "_garbled", f.format, 1.0, garble, "format"});
    }
    cases.push_back({"flac_claims_days", Format::Flac, 1.0, flacClaimsDays, "length"});
    // Silence compresses to almost nothing: a small file that decodes to
    // more than the limit, with no length given to refuse it by.
    cases.push_back({"flac_decodes_past_the_limit", Format::Flac, 200.0, flacLengthUnknown, "length"});
    cases.push_back({"mp3_claims_hours", Format::Mp3, 1.0, mp3ClaimsHours, "format"});
    return cases;
}

class SoundBadFormat : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override {
        if (const QString why = encodersMissing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (!useAudioDriver("disk"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
        setEnv("SDL_DISKAUDIOFILE", dir_.filePath("device-output.raw"));
    }

    QTemporaryDir dir_;
};

TEST_P(SoundBadFormat, IsSilenceAndOneLineWithBoundedMemory) {
    const BrokenCase& c = GetParam();
    const FormatInfo& info = *std::find_if(allFormats().begin(), allFormats().end(),
                                           [&](const FormatInfo& f) { return f.format == c.format; });
    const QString file = dir_.filePath(QStringLiteral("bad.") + QLatin1String(info.suffix));
    QString why;
    ASSERT_TRUE(makeSoundFile(c.format, file, c.seconds, c.format == Format::Opus ? 48000 : 44100, 2, &why))
        << why.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_TRUE(c.breakIt(bytes)) << "the made file is not laid out as the case expects";
    ASSERT_LE(bytes.size(), SdlSoundPlayer::kMaxFileBytes) << "the case is meant to pass the file size limit";
    f.resize(0);
    f.seek(0);
    f.write(bytes);
    f.close();

    // Through the helper, as the program plays it: one line, the player's
    // own reason, and no device opened.
    ProcessSoundPlayer helper(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    const std::string said = stderrOf([&] { soundtest::play(helper, file); });
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_NE(said.find("lumetick: not playing"), std::string::npos) << said;
    EXPECT_FALSE(helper.lastProblem().contains(QStringLiteral("sound helper"))) << helper.lastProblem().toStdString();
    EXPECT_FALSE(QFile::exists(dir_.filePath("device-output.raw"))) << "a device was opened";

    // In this process, to measure what the decoding cost: the cause, and
    // memory within the limit on decoded samples however long the file
    // claims or turns out to be.
    trackSdlAllocations();
    resetPeakSdlBytesInUse();
    const long long before = sdlBytesInUse();
    SdlSoundPlayer player;
    const std::string inProcess = stderrOf([&] { player.play(file); });
    EXPECT_EQ(lineCount(inProcess), 1) << inProcess;
    EXPECT_NE(inProcess.find("lumetick: not playing"), std::string::npos) << inProcess;
    EXPECT_FALSE(player.lastProblem().isEmpty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio was started for a file that cannot play";
    EXPECT_LE(peakSdlBytesInUse() - before, SdlSoundPlayer::kMaxDecodedBytes + (1 << 20));
    EXPECT_LT(statusKb("VmHWM:"), 256 * 1024) << "the process's peak resident memory, in kB";
    if (std::string(c.cause) == "length")
        EXPECT_TRUE(player.lastProblem().contains(QStringLiteral("longer than the limit")))
            << player.lastProblem().toStdString();
    else
        EXPECT_TRUE(player.lastProblem().startsWith(QStringLiteral("it is damaged"))) << player.lastProblem().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, SoundBadFormat, ::testing::ValuesIn(brokenCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace lumetick::soundtest
