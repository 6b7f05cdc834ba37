// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server is down at one alarm and back at the next: the next
// sound is heard. The stream carries the program's name and the alarm's
// stream name, as the desktop's mixer (pactl) shows them, and a sound that
// cannot be heard is told once on standard error, naming the file and why.

#include "PulseServer.h"
#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "sound/SdlSoundPlayer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace lumetick::soundtest {
namespace {

// What pactl lists of the streams playing now.
QString sinkInputs() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return {};
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

struct Heard {
    QString problem;
    // pactl's list, taken a moment into the sound.
    QString streams;
    std::string stderrText;
};

Heard playAndLook(SdlSoundPlayer& player, const QString& file) {
    Heard h;
    QElapsedTimer clock;
    clock.start();
    bool looked = false;
    ::testing::internal::CaptureStderr();
    player.play(file, [&] {
        if (!looked && clock.elapsed() > 200) {
            looked = true;
            h.streams = sinkInputs();
        }
        return true;
    });
    h.stderrText = ::testing::internal::GetCapturedStderr();
    h.problem = player.lastProblem();
    return h;
}

long lines(const std::string& s) { return long(std::count(s.begin(), s.end(), '\n')); }

TEST(SoundPulseRecovery, TheNextAlarmTriesAgainAndTheMixerShowsWhoPlays) {
    if (PulseServer::executable().isEmpty())
        GTEST_SKIP() << "pulseaudio is not installed (scripts/install-deps test installs it)";
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        GTEST_SKIP() << "pactl is not installed (package pulseaudio-utils)";
    if (!useAudioDriver("pulseaudio"))
        GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const GeneratedWav wav = makeWav({Encoding::Pcm16, PulseServer::kRate, PulseServer::kChannels, 1.5});
    const QString file = dir.filePath("alarm.wav");
    ASSERT_TRUE(writeFile(file, wav.file));
    const QByteArray fileName = QFile::encodeName(file);

    // The server's socket, not there yet: the sound server is down.
    setEnv("PULSE_SERVER", "unix:" + dir.filePath("native"));
    setEnv("XDG_RUNTIME_DIR", dir.path());
    setEnv("HOME", dir.path());
    SdlSoundPlayer player;
    player.setStreamName(QStringLiteral("ID reminder"));
    const Heard down = playAndLook(player, file);
    EXPECT_TRUE(down.problem.startsWith(QStringLiteral("no audio device could be opened"))) << down.problem.toStdString();
    EXPECT_EQ(lines(down.stderrText), 1) << down.stderrText;
    EXPECT_NE(down.stderrText.find(fileName.toStdString()), std::string::npos) << down.stderrText;
    EXPECT_NE(down.stderrText.find("no audio device could be opened"), std::string::npos) << down.stderrText;
    const Heard downAgain = playAndLook(player, file);
    EXPECT_FALSE(downAgain.problem.isEmpty());
    EXPECT_EQ(downAgain.stderrText, "") << "the same cause is told once";

    // The server is back: the next alarm is heard, under its names.
    PulseServer server;
    ASSERT_TRUE(server.start(dir.path())) << server.error().toStdString();
    const Heard up = playAndLook(player, file);
    EXPECT_EQ(up.problem, QString()) << up.problem.toStdString() << "\n" << server.log().toStdString();
    EXPECT_EQ(up.stderrText, "");
    EXPECT_TRUE(up.streams.contains(QStringLiteral("media.name = \"ID reminder\""))) << up.streams.toStdString();
    EXPECT_TRUE(up.streams.contains(QStringLiteral("application.name = \"Lumetick\""))) << up.streams.toStdString();

    // Gone again while SDL audio runs, and back once more: the device that
    // could not be opened is asked for afresh, under the new stream name.
    server.stop();
    const Heard lost = playAndLook(player, file);
    EXPECT_FALSE(lost.problem.isEmpty()) << "a sound with no server";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "audio is shut after a device could not be opened";
    PulseServer again;
    ASSERT_TRUE(again.start(dir.path())) << again.error().toStdString();
    player.setStreamName(QStringLiteral("Time-signal announcement"));
    const Heard back = playAndLook(player, file);
    EXPECT_EQ(back.problem, QString()) << back.problem.toStdString();
    EXPECT_TRUE(back.streams.contains(QStringLiteral("media.name = \"Time-signal announcement\"")))
        << back.streams.toStdString();
}

// A file that cannot be played is told once for each cause, and the player
// says why after every try.
TEST(SoundProblems, EachCauseIsToldOnceWithTheFileAndEveryTryKeepsTheReason) {
    if (!useAudioDriver("disk"))
        GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setEnv("SDL_DISKAUDIOFILE", dir.filePath("device-output.raw"));
    struct Case {
        const char* name;
        QString path;
        QByteArray content; // written unless empty
        const char* why;
    } cases[] = {
        {"missing", dir.filePath("missing.wav"), {}, "the file does not exist"},
        {"not a sound file", dir.filePath("text.wav"), "hello, this is no sound",
         "it is not a WAV, FLAC, Ogg Vorbis, Opus or MP3 file"},
        {"a folder", dir.path(), {}, "it is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(writeFile(c.path, Bytes(c.content.begin(), c.content.end())));
        }
        SdlSoundPlayer player;
        for (int round = 1; round <= 2; ++round) {
            ::testing::internal::CaptureStderr();
            player.play(c.path);
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(player.lastProblem(), QString::fromLatin1(c.why)) << "round " << round;
            if (round == 1) {
                EXPECT_EQ(lines(said), 1) << said;
                EXPECT_NE(said.find(QFile::encodeName(c.path).toStdString()), std::string::npos) << said;
                EXPECT_NE(said.find(c.why), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, "") << "told again";
            }
        }
    }
    // An empty path is silence, with nothing to tell.
    SdlSoundPlayer player;
    ::testing::internal::CaptureStderr();
    player.play(QString());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace lumetick::soundtest
