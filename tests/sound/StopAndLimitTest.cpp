// SPDX-License-Identifier: GPL-3.0-or-later
// A sound that is told to stop falls silent at once, a sound reaches the
// device a little at a time, and files that would cost too much are refused
// in one line on standard error.

#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace lumetick::soundtest {
namespace {

// A plain PCM header for `dataBytes` of sound; the data itself is not written.
Bytes pcmHeader(int rate, int channels, int bits, std::uint32_t dataBytes) {
    Bytes h;
    auto text = [&h](const char* s) { h.insert(h.end(), s, s + 4); };
    auto le = [&h](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            h.push_back(std::uint8_t(v >> (8 * i)));
    };
    const int frameBytes = channels * bits / 8;
    text("RIFF");
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(std::uint32_t(channels), 2);
    le(std::uint32_t(rate), 4);
    le(std::uint32_t(rate * frameBytes), 4);
    le(std::uint32_t(frameBytes), 2);
    le(std::uint32_t(bits), 2);
    text("data");
    le(dataBytes, 4);
    return h;
}

// A WAV file of `fileBytes` in all, 8-bit mono at `rate`; the sound is
// silence, left as a hole in the file where the file system allows.
QString pcm8File(const QTemporaryDir& dir, const char* name, int rate, std::uint32_t fileBytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const Bytes header = pcmHeader(rate, 1, 8, fileBytes - 44);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)
        || f.write(reinterpret_cast<const char*>(header.data()), qint64(header.size())) != qint64(header.size())
        || !f.resize(fileBytes))
        return {};
    return path;
}

constexpr std::uint32_t kLimit = std::uint32_t(SdlSoundPlayer::kMaxFileBytes);

using SoundDiskStop = ::testing::Test;

// Told to stop 200 ms into a 5 s sound, the device has written little
// more than those 200 ms when play() returns; and while it played, SDL held
// the decoded sound and a fraction of a second more, not a second copy.
TEST_F(SoundDiskStop, FallsSilentAtOnceAndQueuesASoundInPieces) {
    if (!useAudioDriver("disk"))
        GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 44100, 2, 5.0});
    ASSERT_TRUE(writeFile(dir.filePath("long.wav"), wav.file));
    const QString output = dir.filePath("device-output.raw");
    setEnv("SDL_DISKAUDIOFILE", output);
    trackSdlAllocations();
    resetPeakSdlBytesInUse();
    const long long before = sdlBytesInUse();

    int asked = 0;
    Uint64 start = 0;
    SdlSoundPlayer().play(dir.filePath("long.wav"), [&] {
        if (asked++ == 0)
            start = SDL_GetTicks64();
        return SDL_GetTicks64() - start < 200;
    });
    const long long held = peakSdlBytesInUse() - before;

    const Bytes played = readFile(output);
    EXPECT_GT(asked, 1);
    EXPECT_GE(findBytes(played, wav.decodedHead(100)), 0) << "the sound did not begin";
    EXPECT_LT(played.size(), wav.decoded.size() / 4)
        << "the device went on for " << played.size() << " of the sound's " << wav.decoded.size() << " bytes";
    std::printf("[ measured ] SDL held %lld bytes at most for a sound of %zu bytes\n", held, wav.decoded.size());
    EXPECT_LT(held, static_cast<long long>(wav.decoded.size() * 3 / 2));
}

struct RefusedCase {
    const char* name;
    int rate;
    std::uint32_t fileBytes;
    const char* limit; // as the line on standard error names it
};

class SoundLimits : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SoundLimits, RefusedInSilenceWithOneLineNamingTheFileAndTheLimit) {
    const RefusedCase& c = GetParam();
    if (!useAudioDriver("disk"))
        GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = pcm8File(dir, "alarm.wav", c.rate, c.fileBytes);
    ASSERT_FALSE(path.isEmpty());
    const QString output = dir.filePath("device-output.raw");
    setEnv("SDL_DISKAUDIOFILE", output);

    ::testing::internal::CaptureStderr();
    // Were it played, it would be stopped after some 300 polls.
    int asked = 0;
    SdlSoundPlayer().play(path, [&] { return ++asked < 300; });
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(QFile::exists(output)) << "a device was opened";
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(QFile::encodeName(path).toStdString()), std::string::npos) << said;
    EXPECT_NE(said.find(c.limit), std::string::npos) << said;
    EXPECT_FALSE(SdlSoundPlayer::soundLength(path).has_value());
}

const RefusedCase kRefused[] = {
    {"two_gib_consistent_header", 8000, 0x7fffff00u, "16 MiB"},
    {"one_byte_over_16_mib", 8000, kLimit + 1, "16 MiB"},
    {"rate_2_hz_in_244_bytes", 2, 244, "10 Hz"},
    {"rate_9_hz", 9, 244, "10 Hz"},
};

INSTANTIATE_TEST_SUITE_P(Files, SoundLimits, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// The limits themselves are still played.
TEST(SoundLimitsEdge, AFileOfExactlyTheSizeLimitAndTheLowestRateAreTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString largest = pcm8File(dir, "largest.wav", 8000, kLimit);
    const QString slowest = pcm8File(dir, "slowest.wav", SdlSoundPlayer::kMinRateHz, 244);
    ASSERT_FALSE(largest.isEmpty());
    ASSERT_FALSE(slowest.isEmpty());
    EXPECT_TRUE(SdlSoundPlayer::soundLength(largest).has_value());
    EXPECT_TRUE(SdlSoundPlayer::soundLength(slowest).has_value());
}

} // namespace
} // namespace lumetick::soundtest
