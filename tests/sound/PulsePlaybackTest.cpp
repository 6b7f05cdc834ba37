// SPDX-License-Identifier: GPL-3.0-or-later
// Real playback through a real PulseAudio server that the test starts
// headless, with a null sink whose monitor `parec` records. The sound goes
// through unchanged (same rate and format as the sink, full volume), so the
// recording must hold every sample of it, in order, to the last. Closing
// the device as soon as SDL's queue is empty drops the end of the sound
// still in the server's buffer; only a real server shows that.

#include "PulseServer.h"
#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>

namespace lumetick::soundtest {
namespace {

using namespace std::chrono_literals;

struct PulseCase {
    const char* name;
    double seconds;
};

const PulseCase kPulseCases[] = {{"half_a_second", 0.5}, {"fifth_of_a_second", 0.2}};

// As for the disk driver: the silence after the sound, the device's start
// and close, and a busy machine.
constexpr double kMarginSeconds = 0.3;

// How far the recording follows the sound, frame by frame, from where its
// first 50 ms are. Runs of silence may come between its frames: on a busy
// machine a stream can run dry for a moment and the server fills the gap
// with silence, but every frame still plays, in order.
struct Alignment {
    bool headFound = false;
    int frames = 0;
    int gaps = 0;
    int gapFrames = 0;
};

Alignment align(const Bytes& recording, const GeneratedWav& wav) {
    Alignment a;
    const long long start = findBytes(recording, wav.decodedHead(50));
    if (start < 0)
        return a;
    a.headFound = true;
    const std::size_t frameBytes = std::size_t(wav.bytesPerFrame());
    auto frameAt = [&](std::size_t at) { return recording.begin() + long(at); };
    auto silentAt = [&](std::size_t at) {
        return std::all_of(frameAt(at), frameAt(at + frameBytes), [](std::uint8_t b) { return b == 0; });
    };
    std::size_t at = std::size_t(start);
    int silentFrames = 0;
    while (a.frames < wav.frames && at + frameBytes <= recording.size()) {
        const auto expected = wav.decoded.begin() + long(std::size_t(a.frames) * frameBytes);
        if (std::equal(expected, expected + long(frameBytes), frameAt(at))) {
            if (silentFrames > 0) {
                ++a.gaps;
                a.gapFrames += silentFrames;
                silentFrames = 0;
            }
            ++a.frames;
            at += frameBytes;
        } else if (silentAt(at)) {
            ++silentFrames;
            at += frameBytes;
        } else {
            break;
        }
    }
    return a;
}

std::string describe(const Alignment& a, const GeneratedWav& wav, std::size_t recordingBytes) {
    std::ostringstream out;
    if (!a.headFound) {
        out << "the recording (" << recordingBytes << " bytes) does not hold the sound's first 50 ms";
    } else {
        out << "the recording follows the sound for " << a.frames << " of its " << wav.frames << " frames; the last "
            << (wav.frames - a.frames) << " frames (" << (wav.frames - a.frames) * 1000.0 / wav.rate
            << " ms) are missing";
    }
    return out.str();
}

// Why the private PulseAudio server cannot run on this machine, or empty
// when it can. A desktop whose sound server is PipeWire speaks the protocol
// through pipewire-pulse, but that serves the user's session: these tests
// start no private instance of it, and installing pulseaudio beside it would
// compete with the desktop's sound.
std::string pulseMissing() {
    if (PulseServer::executable().isEmpty()) {
        if (!QStandardPaths::findExecutable("pipewire-pulse").isEmpty())
            return "pulseaudio is not installed: this machine's PulseAudio server is pipewire-pulse, which these "
                   "tests do not start privately";
        return "pulseaudio is not installed (scripts/install-deps test installs it)";
    }
    if (QStandardPaths::findExecutable("parec").isEmpty())
        return "parec is not installed (package pulseaudio-utils)";
    return {};
}

class SoundPulse : public ::testing::TestWithParam<PulseCase> {
protected:
    void SetUp() override {
        if (const std::string why = pulseMissing(); !why.empty())
            GTEST_SKIP() << why;
        if (!useAudioDriver("pulseaudio"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
    }

    QTemporaryDir dir_;
};

TEST_P(SoundPulse, RecordingHoldsEverySampleToTheLast) {
    PulseServer server;
    ASSERT_TRUE(server.start(dir_.path())) << server.error().toStdString();

    const GeneratedWav wav = makeWav({Encoding::Pcm16, PulseServer::kRate, PulseServer::kChannels, GetParam().seconds});
    const QString file = dir_.filePath("alarm.wav");
    ASSERT_TRUE(writeFile(file, wav.file));

    const QString recordingPath = dir_.filePath("monitor.raw");
    ChildProcess recorder;
    ASSERT_TRUE(recorder.start({"parec", std::string("--device=") + PulseServer::kSink + ".monitor", "--format=s16le",
                                "--rate=" + std::to_string(PulseServer::kRate),
                                "--channels=" + std::to_string(PulseServer::kChannels), "--latency-msec=10", "--raw"},
                               recordingPath, dir_.filePath("parec.log")));
    // The monitor streams silence while the sink is idle: bytes in the file
    // mean the recording runs.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(recordingPath).size() > 0; }, 10s)) << "parec did not start recording\n"
                                                                                   << server.log().toStdString();

    SdlSoundPlayer player;
    // The driver in use while the sound plays: audio is shut after it.
    std::string driver;
    const double seconds = secondsTaken([&] {
        player.play(file, [&] {
            if (const char* d = SDL_GetCurrentAudioDriver(); d != nullptr && driver.empty())
                driver = d;
            return true;
        });
    });
    std::printf("[ measured ] pulseaudio %s: %.3f s sound blocked %.3f s\n", GetParam().name, wav.seconds(), seconds);
    ASSERT_EQ(driver, "pulseaudio");

    // What the server played reaches the recording a moment later; a part
    // that was never played never does.
    Alignment alignment;
    waitFor([&] { return (alignment = align(readFile(recordingPath), wav)).frames == wav.frames; }, 3s);
    recorder.stop(SIGINT);
    server.stop();
    if (alignment.gaps > 0)
        std::printf("[ measured ] the stream ran dry %d times, %.1f ms in all\n", alignment.gaps,
                    alignment.gapFrames * 1000.0 / wav.rate);

    EXPECT_EQ(alignment.frames, wav.frames) << describe(alignment, wav, readFile(recordingPath).size());
    EXPECT_GE(seconds, wav.seconds());
    EXPECT_LE(seconds, wav.seconds() + kMarginSeconds);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SoundPulse, ::testing::ValuesIn(kPulseCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetick::soundtest
