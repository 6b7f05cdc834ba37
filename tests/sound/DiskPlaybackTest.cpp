// SPDX-License-Identifier: GPL-3.0-or-later
// Real playback through SDL's disk driver: real decoding, real-time pacing,
// and the device's output written to a file that the tests search for the
// sound's samples. The device is opened in the file's own format, so the
// samples arrive there exactly as SDL decoded them.

#include "SoundCases.h"
#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QDir>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace lumetick::soundtest {
namespace {

// How much longer than the sound a play may block: the two buffers of
// silence after it, the device's start and close (SDL waits two buffer
// periods when it closes), and a busy machine. About 0.1 s here. SDL's
// usual 4096-frame buffer makes it 0.35 s and more.
constexpr double kMarginSeconds = 0.3;

class DiskFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!useAudioDriver("disk"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    struct Played {
        double seconds;
        Bytes output;
        // SDL's audio driver while the sound played (audio is shut after
        // it), and whether SIGINT and SIGTERM still had their default
        // handlers then.
        std::string driver;
        bool signalsLeftAlone = true;
    };

    // Plays `file` with the device's output going to a fresh file.
    Played play(const QString& file, const QString& outputName = "device-output.raw") {
        setEnv("SDL_DISKAUDIOFILE", path(outputName));
        Played played;
        played.seconds = secondsTaken([&] {
            player_.play(file, [&] {
                if (const char* driver = SDL_GetCurrentAudioDriver(); driver != nullptr && played.driver.empty())
                    played.driver = driver;
                for (int signal : {SIGINT, SIGTERM}) {
                    struct sigaction action {};
                    if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL)
                        played.signalsLeftAlone = false;
                }
                return true;
            });
        });
        played.output = readFile(path(outputName));
        return played;
    }

    static void report(const char* what, const GeneratedWav& wav, double seconds) {
        std::printf("[ measured ] %s: %.3f s sound blocked %.3f s\n", what, wav.seconds(), seconds);
    }

    QTemporaryDir dir_;
    SdlSoundPlayer player_;
};

class SoundDisk : public DiskFixture, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundDisk, BlocksForTheSoundAndWritesEverySample) {
    const GeneratedWav wav = makeWav(GetParam().wav);
    ASSERT_TRUE(writeFile(path("alarm.wav"), wav.file));

    const Played played = play(path("alarm.wav"));
    report(GetParam().name, wav, played.seconds);

    ASSERT_EQ(played.driver, "disk");
    EXPECT_GE(played.seconds, wav.seconds());
    EXPECT_LE(played.seconds, wav.seconds() + kMarginSeconds);
    EXPECT_GE(findBytes(played.output, wav.decoded), 0)
        << "the device's " << played.output.size() << " bytes do not hold the sound's " << wav.decoded.size()
        << "; its first 100 ms at " << findBytes(played.output, wav.decodedHead(100)) << ", its last 100 ms at "
        << findBytes(played.output, wav.decodedTail(100));
}

INSTANTIATE_TEST_SUITE_P(Encodings, SoundDisk, ::testing::ValuesIn(soundCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using SoundDiskFile = DiskFixture;

TEST_F(SoundDiskFile, PathWithNonAsciiLettersPlays) {
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 22050, 1, 0.25});
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Töne ✓"));
    const QString file = path("Töne ✓/Wéckrüf ÄÖÜ ß.wav");
    ASSERT_TRUE(writeFile(file, wav.file));

    const Played played = play(file);

    EXPECT_GE(played.seconds, wav.seconds());
    EXPECT_GE(findBytes(played.output, wav.decoded), 0);
}

TEST_F(SoundDiskFile, RelativeNameIsLookedUpInTheCurrentFolder) {
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 22050, 1, 0.25});
    ASSERT_TRUE(writeFile(path("default.wav"), wav.file));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));

    const Played played = play("default.wav");
    QDir::setCurrent(before);

    EXPECT_GE(findBytes(played.output, wav.decoded), 0);
}

TEST_F(SoundDiskFile, PlayAlarmSoundPlaysThePathItIsGiven) {
    const GeneratedWav wav = makeWav({Encoding::MuLaw, 8000, 1, 0.25});
    ASSERT_TRUE(writeFile(path("id.wav"), wav.file));
    setEnv("SDL_DISKAUDIOFILE", path("out.raw"));

    const double seconds = secondsTaken([&] { player_.play(path("id.wav")); });

    EXPECT_GE(seconds, wav.seconds());
    EXPECT_GE(findBytes(readFile(path("out.raw")), wav.decoded), 0);
}

// Audio runs for each sound and only then: started by the sound, shut when
// it is over, and started afresh by the next.
TEST_F(SoundDiskFile, AudioStartsForEachSoundAndStopsAfterIt) {
    const GeneratedWav first = makeWav({Encoding::Pcm16, 44100, 2, 0.25});
    const GeneratedWav second = makeWav({Encoding::Pcm8, 8000, 1, 0.25});
    ASSERT_TRUE(writeFile(path("first.wav"), first.file));
    ASSERT_TRUE(writeFile(path("second.wav"), second.file));
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "nothing has sounded yet";

    const Played one = play(path("first.wav"), "one.raw");
    EXPECT_EQ(one.driver, "disk");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio still runs after the first sound";
    const Played two = play(path("second.wav"), "two.raw");
    EXPECT_EQ(two.driver, "disk");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio still runs after the second sound";

    EXPECT_GE(findBytes(one.output, first.decoded), 0);
    EXPECT_GE(findBytes(two.output, second.decoded), 0);
    EXPECT_GE(two.seconds, second.seconds());
    EXPECT_LE(two.seconds, second.seconds() + kMarginSeconds);
}

TEST_F(SoundDiskFile, GoodSoundPlaysAfterABadOne) {
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 22050, 2, 0.25});
    ASSERT_TRUE(writeFile(path("bad.wav"), makeBrokenWav(BrokenWav::TruncatedData)));
    ASSERT_TRUE(writeFile(path("good.wav"), wav.file));

    play(path("bad.wav"), "bad.raw");
    const Played played = play(path("good.wav"));

    EXPECT_GE(findBytes(played.output, wav.decoded), 0);
}

// SDL's device layer takes at most eight channels; more are mixed down to
// one. With every channel the same, the mix is that channel, as float.
TEST_F(SoundDiskFile, MoreChannelsThanADeviceTakesAreMixedDown) {
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 22050, 10, 0.25, false, true});
    ASSERT_TRUE(writeFile(path("ten.wav"), wav.file));
    Bytes expected;
    for (int f = 0; f < wav.frames; ++f) {
        const std::size_t at = std::size_t(f) * wav.bytesPerFrame();
        const float level = std::int16_t(wav.decoded[at] | (wav.decoded[at + 1] << 8)) / 32768.0f;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&level);
        expected.insert(expected.end(), bytes, bytes + sizeof level);
    }

    const Played played = play(path("ten.wav"));
    report("pcm16_22050_10ch", wav, played.seconds);

    EXPECT_GE(played.seconds, wav.seconds());
    EXPECT_LE(played.seconds, wav.seconds() + kMarginSeconds);
    EXPECT_GE(findBytes(played.output, expected), 0);
}

// A device that takes its buffers far slower than real time (here 0.5 s
// for each 23 ms buffer, so this sound would take about 6 s) must not hold
// the program much past the sound's length: the player gives up on it a
// second after the sound should have ended.
TEST_F(SoundDiskFile, SlowDeviceIsGivenUpAfterTheSoundsLength) {
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 44100, 2, 0.25});
    ASSERT_TRUE(writeFile(path("a.wav"), wav.file));
    setEnv("SDL_DISKAUDIODELAY", "500");

    const Played played = play(path("a.wav"));
    report("pcm16_44100_stereo on a device 20 times too slow", wav, played.seconds);

    EXPECT_GE(played.seconds, wav.seconds());
    EXPECT_LT(played.seconds, wav.seconds() + 2.5);
}

// A file may claim any rate. Past the sound, play() waits four device
// buffers (two of silence, two while SDL closes the device); at a few hertz
// a buffer of a fixed number of frames lasts seconds, so the buffer shrinks
// with the rate down to one frame.
struct LowRateCase {
    const char* name;
    int rate;
    double seconds;
};

class SoundDiskLowRate : public DiskFixture, public ::testing::WithParamInterface<LowRateCase> {};

TEST_P(SoundDiskLowRate, BlocksForTheSoundAndAFewFramesMore) {
    const LowRateCase& c = GetParam();
    const GeneratedWav wav = makeWav({Encoding::Pcm16, c.rate, 1, c.seconds});
    ASSERT_TRUE(writeFile(path("low.wav"), wav.file));

    const Played played = play(path("low.wav"));
    report(c.name, wav, played.seconds);

    EXPECT_GE(played.seconds, wav.seconds());
    EXPECT_LE(played.seconds, wav.seconds() + 4.0 / c.rate + kMarginSeconds);
    EXPECT_GE(findBytes(played.output, wav.decoded), 0);
}

const LowRateCase kLowRates[] = {
    {"rate_10_hz", 10, 0.3},
    {"rate_40_hz", 40, 0.3},
    {"rate_300_hz", 300, 0.3},
};

INSTANTIATE_TEST_SUITE_P(Rates, SoundDiskLowRate, ::testing::ValuesIn(kLowRates),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL would otherwise take SIGINT and SIGTERM for itself, and a program
// with audio started could no longer be stopped by them.
TEST_F(SoundDiskFile, SignalsAreLeftToTheProgram) {
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 22050, 1, 0.25});
    ASSERT_TRUE(writeFile(path("a.wav"), wav.file));

    const Played played = play(path("a.wav"));

    ASSERT_EQ(played.driver, "disk") << "audio did not run during the sound";
    EXPECT_TRUE(played.signalsLeftAlone) << "SIGINT or SIGTERM had a handler of SDL's while the sound played";
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

} // namespace
} // namespace lumetick::soundtest
