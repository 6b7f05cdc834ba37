// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing of SDL's audio runs between sounds: after a play, however it
// ended, and after a warm-up that was let go, the process has no more
// threads than before it (SDL's PulseAudio driver keeps a thread of its own,
// and its ALSA driver a hot-plug thread that wakes ten times a second, for
// as long as audio is started). A warm-up followed by the play of the same
// file is heard as a play from cold is.

#include "PulseServer.h"
#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>

namespace lumetick::soundtest {
namespace {

using namespace std::chrono_literals;

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The sound is the sink's own format, so the server passes it unchanged.
GeneratedWav sinkWav(double seconds) {
    return makeWav({Encoding::Pcm16, PulseServer::kRate, PulseServer::kChannels, seconds});
}

// A stream that runs dry on a busy machine (the server's underrun) has the
// server play silence and then go on with the rest of the sound. Whole runs
// of silent frames, at least 64 (1.5 ms) long, are taken out of a recording
// before it is searched for the sound, which holds none.
Bytes withoutSilentGaps(const Bytes& pcm) {
    constexpr std::size_t kFrame = 2 * PulseServer::kChannels;
    constexpr std::size_t kMinGapFrames = 64;
    Bytes kept;
    kept.reserve(pcm.size());
    std::size_t silentFrom = 0, silentFrames = 0;
    for (std::size_t at = 0; at + kFrame <= pcm.size(); at += kFrame) {
        const bool silent = std::all_of(pcm.begin() + at, pcm.begin() + at + kFrame, [](auto b) { return b == 0; });
        if (silent) {
            if (silentFrames++ == 0)
                silentFrom = at;
            continue;
        }
        if (silentFrames > 0 && silentFrames < kMinGapFrames)
            kept.insert(kept.end(), pcm.begin() + silentFrom, pcm.begin() + at);
        silentFrames = 0;
        kept.insert(kept.end(), pcm.begin() + at, pcm.begin() + at + kFrame);
    }
    return kept;
}

class SoundPulseLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        if (PulseServer::executable().isEmpty())
            GTEST_SKIP() << "pulseaudio is not installed (scripts/install-deps test installs it)";
        if (!useAudioDriver("pulseaudio"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(server_.start(dir_.path())) << server_.error().toStdString();
        file_ = dir_.filePath("alarm.wav");
        wav_ = sinkWav(0.3);
        ASSERT_TRUE(writeFile(file_, wav_.file));
    }

    // Records the sink's monitor into `recording`; false when parec is
    // missing or does not start.
    bool startRecording(ChildProcess& recorder, const QString& recording) {
        if (!recorder.start({"parec", std::string("--device=") + PulseServer::kSink + ".monitor", "--format=s16le",
                             "--rate=" + std::to_string(PulseServer::kRate),
                             "--channels=" + std::to_string(PulseServer::kChannels), "--latency-msec=10", "--raw"},
                            recording, dir_.filePath("parec.log")))
            return false;
        return waitFor([&] { return QFileInfo(recording).size() > 0; }, 10s);
    }

    QTemporaryDir dir_;
    PulseServer server_;
    QString file_;
    GeneratedWav wav_;
};

TEST_F(SoundPulseLifetime, APlayLeavesNoThreadBehind) {
    const int before = threadCount();
    SdlSoundPlayer player;
    int during = 0;
    const char* driver = nullptr;
    player.play(file_, [&] {
        during = std::max(during, threadCount());
        driver = SDL_GetCurrentAudioDriver();
        return true;
    });
    ASSERT_EQ(player.lastProblem(), QString());
    ASSERT_STREQ(driver, "pulseaudio");
    EXPECT_GT(during, before) << "the device's thread was not there during the sound: the count proves nothing";
    EXPECT_LE(threadCount(), before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SoundPulseLifetime, AStoppedPlayLeavesNoThreadBehind) {
    const int before = threadCount();
    SdlSoundPlayer player;
    int looks = 0;
    player.play(file_, [&] { return ++looks < 5; });
    EXPECT_EQ(looks, 5);
    EXPECT_LE(threadCount(), before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SoundPulseLifetime, AWarmUpLetGoLeavesNoThreadBehind) {
    const int before = threadCount();
    SdlSoundPlayer player;
    player.prepare(file_);
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the warm-up did not start audio";
    player.release();
    EXPECT_LE(threadCount(), before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(SoundPulseLifetime, AWarmedUpSoundIsHeardAndThenNothingRuns) {
    const QString recording = dir_.filePath("monitor.raw");
    ChildProcess recorder;
    if (!startRecording(recorder, recording))
        GTEST_SKIP() << "parec (pulseaudio-utils) is missing or did not record";
    const int before = threadCount();
    SdlSoundPlayer player;
    player.prepare(file_);
    ASSERT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    player.play(file_);
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_LE(threadCount(), before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    const bool heard =
        waitFor([&] { return findBytes(withoutSilentGaps(readFile(recording)), wav_.decoded) >= 0; }, 3s);
    recorder.stop(SIGINT);
    EXPECT_TRUE(heard) << "the recording does not hold the sound";
}

// With no sound server at all, SDL falls back to whatever driver it finds
// (ALSA on most machines). Whatever it was, nothing of it stays running.
TEST(SoundNoServerLifetime, NothingStaysRunningAfterAPlayOrAWarmUp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setEnv("PULSE_SERVER", QStringLiteral("unix:") + dir.filePath("no-server-here"));
    setEnv("PULSE_AUTOSPAWN", QStringLiteral("no"));
    qunsetenv("SDL_AUDIODRIVER");
    const QString file = dir.filePath("alarm.wav");
    ASSERT_TRUE(writeFile(file, makeWav({Encoding::Pcm16, 22050, 1, 0.2}).file));

    const int before = threadCount();
    SdlSoundPlayer player;
    player.play(file);
    std::printf("[ measured ] without a server: %s\n",
                player.lastProblem().isEmpty() ? "played" : player.lastProblem().toUtf8().constData());
    EXPECT_LE(threadCount(), before) << "after the play";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    player.prepare(file);
    player.release();
    EXPECT_LE(threadCount(), before) << "after a warm-up let go";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
} // namespace lumetick::soundtest
