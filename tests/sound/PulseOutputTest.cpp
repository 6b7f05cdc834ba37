// SPDX-License-Identifier: GPL-3.0-or-later
// Where the alarms play, and how loud, through the real helper into a real
// PulseAudio server that the test starts headless with two null sinks, each
// recorded from its monitor: a sound sent to the second output is heard on
// the second alone, the first stays silent, and its level there is the
// chosen volume's (measured against the file's own samples, within 1 dB).
// An output that is not there falls back to the default one with one line
// on standard error in the run. The helper lists both outputs, the
// server's default first.

#include "FormatFiles.h"
#include "PulseServer.h"
#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "PlayToEnd.h"
#include "system/ProcessSoundPlayer.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace lumetick::soundtest {
namespace {

using namespace std::chrono_literals;

std::string pulseMissing() {
    if (PulseServer::executable().isEmpty())
        return "pulseaudio is not installed (scripts/install-deps test installs it)";
    if (QStandardPaths::findExecutable("parec").isEmpty())
        return "parec is not installed (package pulseaudio-utils)";
    return {};
}

// A monitor recorded by parec into a file of its own.
class Recording {
public:
    Recording(const QTemporaryDir& dir, const char* sink, const char* name)
        : path_(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".raw"))) {
        started_ = recorder_.start({"parec", std::string("--device=") + sink + ".monitor", "--format=s16le",
                                    "--rate=" + std::to_string(PulseServer::kRate), "--channels=2", "--latency-msec=10",
                                    "--raw"},
                                   path_, dir.filePath(QString::fromLatin1(name) + QStringLiteral(".log")));
        // The monitor streams silence while the sink is idle: bytes in the
        // file mean the recording runs.
        started_ = started_ && waitFor([&] { return QFileInfo(path_).size() > 0; }, 10s);
    }
    bool started() const { return started_; }
    Measured measured() const { return measureStereo16(readFile(path_)); }
    void stop() { recorder_.stop(SIGINT); }

private:
    QString path_;
    ChildProcess recorder_;
    bool started_ = false;
};

double levelDb(double energy, double reference) { return 10.0 * std::log10(energy / reference); }

class SoundPulseOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = pulseMissing(); !why.empty())
            GTEST_SKIP() << why;
        // The helper takes its driver from the environment it inherits.
        if (!useAudioDriver("pulseaudio"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(server_.start(dir_.path(), true)) << server_.error().toStdString();
        wav_ = makeWav({Encoding::Pcm16, PulseServer::kRate, 2, 0.6});
        file_ = dir_.filePath(QStringLiteral("alarm.wav"));
        ASSERT_TRUE(writeFile(file_, wav_.file));
        expected_ = measureStereo16(wav_.decoded);
        ASSERT_GT(expected_.energy, 0.0);
    }
    void TearDown() override { server_.stop(); }

    // Plays the file on `device` at `percent` and records both outputs
    // meanwhile; what each heard.
    struct Heard {
        Measured first;
        Measured second;
    };
    Heard playAndRecord(ProcessSoundPlayer& player, const QString& device, int percent, const char* name,
                        bool warmedUp = false) {
        Recording first(dir_, PulseServer::kSink, (std::string(name) + "-first").c_str());
        Recording second(dir_, PulseServer::kSecondSink, (std::string(name) + "-second").c_str());
        EXPECT_TRUE(first.started() && second.started()) << "parec did not start recording\n"
                                                         << server_.log().toStdString();
        player.setOutput(device, percent);
        // As before an alarm: the helper starts, and its audio on the
        // output, ahead of the play.
        if (warmedUp)
            player.prepare(file_);
        play(player, file_);
        EXPECT_EQ(player.lastProblem().toStdString(), "");
        // What the server played reaches the recordings a moment later.
        const double gain = percent / 100.0;
        const auto whole = [&](const Measured& m) {
            return m.spanFrames() >= expected_.spanFrames() - 441 && m.energy >= expected_.energy * gain * gain * 0.85;
        };
        Heard heard;
        waitFor(
            [&] {
                heard = {first.measured(), second.measured()};
                return whole(heard.first) || whole(heard.second);
            },
            5s);
        first.stop();
        second.stop();
        heard = {first.measured(), second.measured()};
        return heard;
    }

    QTemporaryDir dir_;
    PulseServer server_;
    GeneratedWav wav_;
    QString file_;
    Measured expected_;
};

TEST_F(SoundPulseOutput, HeardOnTheChosenOutputAloneAtTheChosenVolume) {
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    struct Case {
        int percent;
        double expectedDb; // against the file's own level
        bool warmedUp;
    } cases[] = {{100, 0.0, false}, {50, -6.02, false}, {25, -12.04, false}, {50, -6.02, true}};
    for (const Case& c : cases) {
        const std::string name = "volume" + std::to_string(c.percent) + (c.warmedUp ? "-warm" : "");
        SCOPED_TRACE(name);
        const Heard heard =
            playAndRecord(player, QString::fromLatin1(PulseServer::kSecondSink), c.percent, name.c_str(), c.warmedUp);
        const double db = levelDb(heard.second.energy, expected_.energy);
        std::printf("[ measured ] %d %%: second output %+.2f dB (expected %+.2f), first output %lld loud frames\n",
                    c.percent, db, c.expectedDb, heard.first.spanFrames());
        EXPECT_EQ(heard.first.spanFrames(), 0) << "the first (default) output heard the sound";
        EXPECT_EQ(heard.first.energy, 0.0);
        EXPECT_GE(heard.second.spanFrames(), expected_.spanFrames() - 441) << "the sound was cut short";
        EXPECT_NEAR(db, c.expectedDb, 1.0);
    }
    // Back to the system's default output: the first hears it, the second not.
    const Heard back = playAndRecord(player, QString(), 100, "default");
    EXPECT_EQ(back.second.spanFrames(), 0);
    EXPECT_NEAR(levelDb(back.first.energy, expected_.energy), 0.0, 1.0);
}

TEST_F(SoundPulseOutput, AMissingOutputFallsBackToTheDefaultWithOneLine) {
    StderrCapture errors(dir_.filePath(QStringLiteral("stderr.txt")));
    {
        ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
        for (const char* name : {"missing1", "missing2"}) {
            SCOPED_TRACE(name);
            const Heard heard = playAndRecord(player, QStringLiteral("lumetick_unplugged"), 100, name);
            EXPECT_EQ(heard.second.spanFrames(), 0);
            EXPECT_NEAR(levelDb(heard.first.energy, expected_.energy), 0.0, 1.0) << "not heard on the default";
        }
    }
    const QString text = errors.text();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << text.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"lumetick_unplugged\""))) << text.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("default"))) << text.toStdString();
}

TEST_F(SoundPulseOutput, TheHelperListsTheOutputsDefaultFirst) {
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    QList<SoundDevice> listed;
    bool answered = false;
    QEventLoop loop;
    QObject::connect(&player, &AlarmPlayer::devicesListed, &loop, [&](const QList<SoundDevice>& devices) {
        listed = devices;
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    player.listDevices();
    if (!answered)
        loop.exec();
    ASSERT_TRUE(answered);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, QString::fromLatin1(PulseServer::kSink));
    EXPECT_TRUE(listed[0].isDefault);
    EXPECT_EQ(listed[1].name, QString::fromLatin1(PulseServer::kSecondSink));
    EXPECT_FALSE(listed[1].isDefault);
    EXPECT_FALSE(listed[1].description.isEmpty());

    // With the server gone, the list is empty, and says so in time.
    server_.stop();
    answered = false;
    listed = {SoundDevice{}};
    player.listDevices();
    if (!answered)
        loop.exec();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(listed.isEmpty());
}

// The helper itself, sent lines that are not valid (as nothing but a
// stranger to the program would send): each is left aside, said once on
// standard error for its command, and the helper goes on to play what
// follows (here a file that is missing, which it answers as such).
TEST(SoundHelperFields, LinesThatAreNotValidChangeNothingAndAreSaidOnce) {
    QProcess helper;
    helper.setProgram(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    helper.setProcessEnvironment(env);
    helper.start();
    ASSERT_TRUE(helper.waitForStarted(10000));
    helper.write("volume 4294967346\n"
                 "volume -1\n"
                 "device a%FF%FEb\n"
                 "device two words\n"
                 "device a%0Ab\n"
                 "volume 50\n"
                 "device lumetick_x\n"
                 "play /nonexistent/alarm.wav\n");
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    const QString out = QString::fromUtf8(helper.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("problem missing\t"))) << out.toStdString();
    const QStringList errors =
        QString::fromUtf8(helper.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 2) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("volume"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("device"))) << errors[1].toStdString();
}

} // namespace
} // namespace lumetick::soundtest
