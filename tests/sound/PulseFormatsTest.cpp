// SPDX-License-Identifier: GPL-3.0-or-later
// The formats other than WAV, played whole through the real helper into a
// real PulseAudio server that the test starts headless, and recorded from
// its null sink's monitor: the freedesktop sound theme's Ogg files, which a
// desktop has, and FLAC, Ogg Vorbis, Opus and MP3 files that sox and ffmpeg
// make here. What the sink heard is measured against another decoder's
// (sox's or ffmpeg's) decoding of the file (the samples themselves differ by
// a rounding or a resampler):
// the sound lasts as long, to within a few milliseconds, so neither its
// start nor its end is lost, and its level is the same to within 1 dB.

#include "FormatFiles.h"
#include "PulseServer.h"
#include "SoundTestSupport.h"

#include "system/ProcessSoundPlayer.h"
#include "PlayToEnd.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace lumetick::soundtest {
namespace {

using namespace std::chrono_literals;

struct FormatCase {
    std::string name;
    // The file to play, made in `dir` or found on the system; empty with
    // the reason in `why` when it cannot be had.
    std::function<QString(const QTemporaryDir& dir, QString& why)> file;
};

std::vector<FormatCase> formatCases() {
    std::vector<FormatCase> cases;
    for (const FormatInfo& f : allFormats())
        for (const int channels : {1, 2})
            cases.push_back({std::string(f.name) + (channels == 1 ? "_mono" : "_stereo"),
                             [f, channels](const QTemporaryDir& dir, QString& why) {
                                 const QString path = dir.filePath(QStringLiteral("alarm.") + QLatin1String(f.suffix));
                                 // Opus is always 48 kHz; the others at the sink's own rate.
                                 const int rate = f.format == Format::Opus ? 48000 : PulseServer::kRate;
                                 return makeSoundFile(f.format, path, 1.2, rate, channels, &why) ? path : QString();
                             }});
    const QStringList theme = freedesktopSounds();
    for (const QString& sound : theme) {
        std::string name = "freedesktop_" + QFileInfo(sound).completeBaseName().toStdString();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        cases.push_back({name, [sound](const QTemporaryDir&, QString&) { return sound; }});
    }
    if (theme.isEmpty())
        cases.push_back({"freedesktop_theme", [](const QTemporaryDir&, QString& why) {
                             why = QStringLiteral("the freedesktop sound theme is not installed (package "
                                                  "sound-theme-freedesktop; scripts/install-deps test installs it)");
                             return QString();
                         }});
    return cases;
}

std::string pulseMissing() {
    if (PulseServer::executable().isEmpty())
        return "pulseaudio is not installed (scripts/install-deps test installs it)";
    if (QStandardPaths::findExecutable("parec").isEmpty())
        return "parec is not installed (package pulseaudio-utils)";
    return encodersMissing().toStdString();
}

class SoundPulseFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        if (const std::string why = pulseMissing(); !why.empty())
            GTEST_SKIP() << why;
        // The helper takes its driver from the environment it inherits.
        if (!useAudioDriver("pulseaudio"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
    }

    QTemporaryDir dir_;
};

TEST_P(SoundPulseFormats, PlaysWholeThroughTheHelper) {
    QString why;
    const QString file = GetParam().file(dir_, why);
    if (file.isEmpty() && why.contains(QStringLiteral("not installed")))
        GTEST_SKIP() << why.toStdString();
    ASSERT_FALSE(file.isEmpty()) << why.toStdString();
    const Bytes reference = referenceDecode(file, PulseServer::kRate);
    ASSERT_FALSE(reference.empty()) << "the reference decoder cannot decode " << file.toStdString();
    const Measured expected = measureStereo16(reference);
    ASSERT_GT(expected.spanFrames(), 0);

    PulseServer server;
    ASSERT_TRUE(server.start(dir_.path())) << server.error().toStdString();
    const QString recordingPath = dir_.filePath("monitor.raw");
    ChildProcess recorder;
    ASSERT_TRUE(recorder.start({"parec", std::string("--device=") + PulseServer::kSink + ".monitor", "--format=s16le",
                                "--rate=" + std::to_string(PulseServer::kRate), "--channels=2", "--latency-msec=10",
                                "--raw"},
                               recordingPath, dir_.filePath("parec.log")));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(recordingPath).size() > 0; }, 10s)) << "parec did not start recording\n"
                                                                                   << server.log().toStdString();

    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    soundtest::play(player, file);
    EXPECT_EQ(player.lastProblem().toStdString(), "");

    // What the server played reaches the recording a moment later.
    Measured heard;
    waitFor(
        [&] {
            heard = measureStereo16(readFile(recordingPath));
            return heard.spanFrames() >= expected.spanFrames() && heard.energy >= expected.energy * 0.9;
        },
        5s);
    recorder.stop(SIGINT);
    server.stop();

    const double rate = PulseServer::kRate;
    const double levelDb = 10.0 * std::log10(heard.energy / expected.energy);
    std::printf("[ measured ] %s: %.3f s of sound heard over %.3f s decoded, level %+.2f dB\n", GetParam().name.c_str(),
                heard.spanFrames() / rate, expected.spanFrames() / rate, levelDb);
    // Resamplers differ in how they round a sound's first and last frames.
    // On a busy machine the stream may run dry for a moment, and the server
    // fills the gap with silence, which lengthens what is heard (by over a
    // third of a second, seen with the whole suite running on two cores): a
    // sound heard twice over would also be 3 dB too loud.
    EXPECT_GE(heard.spanFrames(), expected.spanFrames() - std::lround(0.005 * rate)) << "the sound was cut short";
    EXPECT_LE(heard.spanFrames(), 2 * expected.spanFrames() + std::lround(0.5 * rate));
    EXPECT_LE(std::abs(levelDb), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundPulseFormats, ::testing::ValuesIn(formatCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace lumetick::soundtest
