// SPDX-License-Identifier: GPL-3.0-or-later
// A machine without audio: every sound returns at once, in silence.

#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

namespace lumetick::soundtest {
namespace {

struct NoDeviceCase {
    const char* name;
    const char* driver;
    // PULSE_SERVER for the case, or null.
    const char* pulseServer;
};

const NoDeviceCase kNoDeviceCases[] = {
    {"unknown_driver", "no_such_audio_driver", nullptr},
    {"pulseaudio_without_a_server", "pulseaudio", "unix:/nonexistent/lumetick-sound-test/native"},
};

class SoundNoDevice : public ::testing::TestWithParam<NoDeviceCase> {};

TEST_P(SoundNoDevice, EverySoundReturnsAtOnce) {
    if (!useAudioDriver(GetParam().driver))
        GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A server address for the case makes the pulseaudio driver look for it there, and the empty
    // temporary folder as runtime folder and home leaves no other server to be found.
    if (GetParam().pulseServer != nullptr) {
        setEnv("PULSE_SERVER", QString::fromUtf8(GetParam().pulseServer));
        setEnv("XDG_RUNTIME_DIR", dir.path());
        setEnv("HOME", dir.path());
    }
    // Half a second long, so each play must return within 0.25 s, well short of the sound's
    // length.
    const GeneratedWav wav = makeWav({Encoding::Pcm16, 44100, 2, 0.5});
    const QString path = dir.filePath("alarm.wav");
    ASSERT_TRUE(writeFile(path, wav.file));

    SdlSoundPlayer player;
    // A second round checks that a play after the first failed open also returns at once.
    for (int round = 1; round <= 2; ++round) {
        const double seconds = secondsTaken([&] { player.play(path); });
        EXPECT_LT(seconds, wav.seconds() / 2) << "sound " << round;
    }
    // Zero means the failed opens left SDL's audio subsystem shut down.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Machines, SoundNoDevice, ::testing::ValuesIn(kNoDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetick::soundtest
