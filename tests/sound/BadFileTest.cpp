// SPDX-License-Identifier: GPL-3.0-or-later
// Files that cannot be played: each returns at once, plays nothing, does
// not even start SDL audio, and never makes SDL allocate what a forged
// header claims.

#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace lumetick::soundtest {
namespace {

struct BadCase {
    const char* name;
    // Prepares the case in `dir` and gives the path to play.
    std::function<QString(const QTemporaryDir& dir)> make;
};

BadCase brokenFile(BrokenWav kind) {
    return {brokenName(kind), [kind](const QTemporaryDir& dir) {
                const QString path = dir.filePath("bad.wav");
                writeFile(path, makeBrokenWav(kind));
                return path;
            }};
}

std::vector<BadCase> badCases() {
    std::vector<BadCase> cases = {
        {"missing_file", [](const QTemporaryDir& dir) { return dir.filePath("not-there.wav"); }},
        {"empty_path", [](const QTemporaryDir&) { return QString(); }},
        {"folder", [](const QTemporaryDir& dir) { return dir.path(); }},
    };
    for (BrokenWav kind :
         {BrokenWav::Empty, BrokenWav::Text, BrokenWav::TruncatedHeader, BrokenWav::TruncatedData,
          BrokenWav::ZeroChannels, BrokenWav::ZeroRate, BrokenWav::NoSamples, BrokenWav::Claims2GB, BrokenWav::Float64,
          BrokenWav::Gsm, BrokenWav::UnknownFormatTag, BrokenWav::MissingDataChunk})
        cases.push_back(brokenFile(kind));
    return cases;
}

// The largest single allocation a bad file may cost: far above its own
// size (under 20 kB), far below what a forged header claims.
constexpr std::size_t kAllocationLimit = 1 << 20;

class SoundBadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(SoundBadFile, ReturnsAtOnceInSilence) {
    if (!useAudioDriver("disk"))
        GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().make(dir);
    const QString output = dir.filePath("device-output.raw");
    setEnv("SDL_DISKAUDIOFILE", output);
    trackSdlAllocations();
    resetLargestSdlAllocation();

    SdlSoundPlayer player;
    const double seconds = secondsTaken([&] { player.play(path); });

    // The broken files hold 0.3 s of sound, or claim to.
    EXPECT_LT(seconds, 0.25);
    EXPECT_FALSE(QFile::exists(output)) << "a device was opened";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio was started for a file that cannot play";
    EXPECT_LT(largestSdlAllocation(), kAllocationLimit);
    EXPECT_FALSE(SdlSoundPlayer::soundLength(path).has_value());
    EXPECT_LT(largestSdlAllocation(), kAllocationLimit);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundBadFile, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetick::soundtest
