// SPDX-License-Identifier: GPL-3.0-or-later
// The program's sound as the program plays it: through the real helper
// (lumetick-sound) from its place in the build tree, the one the program
// finds from its own folder, on SDL's disk driver, which the helper takes
// from the environment it inherits. The helper plays, warms up, stops when
// told, and is gone after every sound. A helper that is missing, ends at
// once, dies in the middle, never answers or answers nonsense gives
// silence, one line on standard error for each cause in the run, the reason
// in lastProblem(), and no hang; every later sound tries again.

#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "PlayToEnd.h"
#include "system/ProcessSoundPlayer.h"
#include "system/WavLength.h"
#include "sound/SdlSoundPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace lumetick::soundtest {
namespace {

// True when this process has no child, running or unreaped.
bool noChildLeft() {
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

bool processExists(pid_t pid) { return pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }

class SoundProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        wav_ = makeWav({Encoding::Pcm16, 22050, 1, 0.2});
        ASSERT_TRUE(writeFile(path("alarm.wav"), wav_.file));
        if (!useAudioDriver("disk"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        setEnv("SDL_DISKAUDIOFILE", path("device-output.raw"));
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QString script(const char* name, const char* body) const {
        const QString file = path(name);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QByteArray("#!/bin/sh\n") + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }

    QTemporaryDir dir_;
    GeneratedWav wav_;
};

TEST_F(SoundProcess, TheProgramFindsTheBuiltHelperFromItsFolder) {
    EXPECT_EQ(ProcessSoundPlayer::defaultHelperPath(QStringLiteral(LUMETICK_TEST_PROGRAM_FOLDER)),
              QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    EXPECT_TRUE(QFileInfo(QStringLiteral(LUMETICK_TEST_SOUND_HELPER)).isExecutable());
}

TEST_F(SoundProcess, TheRealHelperPlaysAndIsGoneAfterTheSound) {
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    EXPECT_EQ(player.helperPid(), -1);
    pid_t during = -1;
    player.setStreamName(QStringLiteral("ID reminder\twith a tab"));
    play(player, path("alarm.wav"), [&] {
        if (processExists(player.helperPid()))
            during = player.helperPid();
        return true;
    });
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_GT(during, 0) << "no helper ran during the sound";
    EXPECT_GE(findBytes(readFile(path("device-output.raw")), wav_.decoded), 0) << "the sound was not played";
    EXPECT_EQ(player.helperPid(), -1);
    EXPECT_FALSE(processExists(during));
    EXPECT_TRUE(noChildLeft()) << "a helper is left after the sound";

    // A warm-up starts it, the play that follows uses it, and it goes again.
    // The helper takes its environment when it starts, at the warm-up.
    setEnv("SDL_DISKAUDIOFILE", path("second.raw"));
    player.prepare(path("alarm.wav"));
    const pid_t warm = player.helperPid();
    EXPECT_TRUE(processExists(warm));
    play(player, path("alarm.wav"), [&] {
        EXPECT_EQ(player.helperPid(), warm) << "the warm helper was not used";
        return true;
    });
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_GE(findBytes(readFile(path("second.raw")), wav_.decoded), 0) << "the warmed-up sound was not played";
    EXPECT_TRUE(noChildLeft());

    // A warm-up let go ends it too.
    player.prepare(path("alarm.wav"));
    EXPECT_TRUE(processExists(player.helperPid()));
    player.release();
    settle(player);
    EXPECT_EQ(player.helperPid(), -1);
    EXPECT_TRUE(noChildLeft());
}

// A file whose name holds a newline, a tab and non-ASCII letters reaches the
// helper whole.
TEST_F(SoundProcess, AnyFileNameCrossesIntact) {
    const QString odd = dir_.filePath(QStringLiteral("play\nthis\tone é.wav"));
    ASSERT_TRUE(writeFile(odd, wav_.file));
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    play(player, odd);
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_GE(findBytes(readFile(path("device-output.raw")), wav_.decoded), 0);
    EXPECT_TRUE(noChildLeft());
}

// Told to stop a long sound early: play() returns, only the start of the
// sound reached the device, and the helper is gone.
TEST_F(SoundProcess, StoppedMidSoundTheHelperIsGone) {
    const GeneratedWav longWav = makeWav({Encoding::Pcm16, 8000, 1, 30.0});
    ASSERT_TRUE(writeFile(path("long.wav"), longWav.file));
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    int looks = 0;
    play(player, path("long.wav"), [&] { return ++looks < 100; });
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_LT(readFile(path("device-output.raw")).size(), longWav.decoded.size() / 2)
        << "the sound was not stopped";
    EXPECT_EQ(player.helperPid(), -1);
    EXPECT_TRUE(noChildLeft());
}

// The helper's problems come back: a missing file says so after every play,
// and the line on standard error comes once for each file and cause in the
// run, although each sound has a helper of its own.
TEST_F(SoundProcess, ThePlayersProblemIsPassedOnAndToldOnce) {
    StderrCapture err(path("stderr.txt"));
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    for (int i = 0; i < 3; ++i) {
        play(player, path("no such file.wav"));
        EXPECT_EQ(player.lastProblem(), QStringLiteral("the file does not exist"));
        EXPECT_EQ(player.helperPid(), -1);
    }
    ASSERT_TRUE(writeFile(path("empty.wav"), Bytes{}));
    play(player, path("empty.wav"));
    play(player, path("empty.wav"));
    const QString told = err.text();
    EXPECT_EQ(told.count(QStringLiteral("no such file.wav")), 1) << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("lumetick: not playing")), 2) << told.toStdString();
    EXPECT_TRUE(noChildLeft());
}

struct BrokenHelperCase {
    const char* name;
    const char* script; // the stand-in's body, or null for a missing helper
    const char* why;    // what lastProblem() holds
};

class SoundProcessBroken : public SoundProcess, public ::testing::WithParamInterface<BrokenHelperCase> {};

TEST_P(SoundProcessBroken, SilenceOneLineNoHangAndTheNextSoundTriesAgain) {
    const QString helper = GetParam().script ? script("helper", GetParam().script) : path("lumetick-sound");
    StderrCapture err(path("stderr.txt"));
    ProcessSoundPlayer player(helper, 300);
    play(player, path("alarm.wav"));
    const QString first = player.lastProblem();
    player.prepare(path("alarm.wav"));
    player.release();
    settle(player);
    play(player, path("alarm.wav"));
    const QString second = player.lastProblem();
    const QString told = err.text();

    EXPECT_TRUE(first.contains(QString::fromUtf8(GetParam().why))) << first.toStdString();
    EXPECT_TRUE(first.contains(helper)) << first.toStdString();
    EXPECT_EQ(second, first) << "the second sound did not try again";
    EXPECT_EQ(player.helperPid(), -1);
    EXPECT_TRUE(noChildLeft());
    EXPECT_FALSE(QFile::exists(path("device-output.raw"))) << "something was played";
    EXPECT_EQ(told.count(QLatin1Char('\n')), 1) << told.toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("lumetick: no sound: ") + first)) << told.toStdString();
}

const BrokenHelperCase kBrokenHelpers[] = {
    {"missing", nullptr, "cannot start"},
    {"exits_at_once", "exit 3", "ended before it answered"},
    {"dies_mid_sound", "read line; echo playing; kill -KILL $$", "ended by signal 9"},
    {"never_answers", "exec sleep 600", "did not answer within 300 ms"},
    {"answers_nonsense", "read line; echo 'what?'; exec sleep 600", "answer this program does not know: what?"},
};

INSTANTIATE_TEST_SUITE_P(Helpers, SoundProcessBroken, ::testing::ValuesIn(kBrokenHelpers),
                         [](const auto& info) { return std::string(info.param.name); });

// The helper appears after a failed sound: the next sound plays.
TEST_F(SoundProcess, AHelperThatAppearsLaterIsUsed) {
    const QString helper = path("lumetick-sound");
    StderrCapture err(path("stderr.txt"));
    ProcessSoundPlayer player(helper);
    play(player, path("alarm.wav"));
    EXPECT_FALSE(player.lastProblem().isEmpty());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMETICK_TEST_SOUND_HELPER), helper));
    QFile(helper).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    play(player, path("alarm.wav"));
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_GE(findBytes(readFile(path("device-output.raw")), wav_.decoded), 0);
    EXPECT_EQ(err.text().count(QStringLiteral("lumetick: no sound:")), 1);
    EXPECT_TRUE(noChildLeft());
}

// The length the program reads from a WAV header, for every encoding the
// player decodes, is the length the player's decoder finds, and a file
// that is no WAV, or no regular file, has none (a FIFO is not waited on).
TEST_F(SoundProcess, TheLengthFromTheHeaderIsTheDecodersLength) {
    const Encoding encodings[] = {Encoding::Pcm8,  Encoding::Pcm16, Encoding::Pcm24, Encoding::Pcm32,   Encoding::Float32,
                                  Encoding::MuLaw, Encoding::ALaw,  Encoding::ImaAdpcm, Encoding::MsAdpcm};
    for (const Encoding e : encodings)
        for (const bool extensible : {false, true}) {
            if (extensible && (e == Encoding::ImaAdpcm || e == Encoding::MsAdpcm))
                continue;
            SCOPED_TRACE(std::string(encodingName(e)) + (extensible ? " extensible" : ""));
            WavOptions o;
            o.encoding = e;
            o.rate = 11025;
            o.channels = 2;
            o.seconds = 2.5;
            o.extensible = extensible;
            ASSERT_TRUE(writeFile(path("length.wav"), makeWav(o).file));
            const auto decoded = SdlSoundPlayer::soundLength(path("length.wav"));
            ASSERT_TRUE(decoded.has_value());
            const std::optional<qint64> read = wavLengthMs(path("length.wav"));
            ASSERT_TRUE(read.has_value());
            EXPECT_NEAR(double(*read), double(decoded->count()) / 1000.0, 25.0);
        }
    // A header that claims more samples than the file holds counts what is there.
    Bytes claimsMore = makeWav({Encoding::Pcm8, 8000, 1, 1.0}).file;
    const qsizetype dataSize = claimsMore.size() - 44;
    ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(claimsMore.data()) + 36, 4), QByteArray("data"));
    claimsMore[40] = 0xF0;
    claimsMore[41] = 0xFF;
    claimsMore[42] = 0xFF;
    claimsMore[43] = 0x7F;
    ASSERT_TRUE(writeFile(path("claims.wav"), claimsMore));
    EXPECT_EQ(wavLengthMs(path("claims.wav")), std::optional<qint64>(dataSize * 1000 / 8000));

    ASSERT_TRUE(writeFile(path("text.wav"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}));
    EXPECT_EQ(wavLengthMs(path("text.wav")), std::nullopt);
    EXPECT_EQ(wavLengthMs(path("missing.wav")), std::nullopt);
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.wav")).constData(), 0600), 0);
    EXPECT_EQ(wavLengthMs(path("fifo.wav")), std::nullopt);
}

// A helper that says it is playing for ever, and ignores `stop`: the sound
// is over once the file's length and the answer's time have passed, the
// helper is killed, and standard error says so once. (Should the bound not
// hold, the test stops the sound itself after half a minute, and fails.)
TEST_F(SoundProcess, AHelperPlayingPastTheFilesLengthIsEnded) {
    const QString helper = script("helper", "trap '' TERM; read line; while :; do echo playing; sleep 0.1; done");
    StderrCapture err(path("stderr.txt"));
    ProcessSoundPlayer player(helper, 300);
    const auto begun = std::chrono::steady_clock::now();
    bool gaveUp = false;
    play(player, path("alarm.wav"), [&] {
        gaveUp = std::chrono::steady_clock::now() - begun > std::chrono::seconds(30);
        return !gaveUp;
    });
    EXPECT_FALSE(gaveUp) << "the sound went on long past its file's length";
    EXPECT_TRUE(player.lastProblem().contains(QStringLiteral("still playing"))) << player.lastProblem().toStdString();
    EXPECT_EQ(player.helperPid(), -1);
    EXPECT_TRUE(noChildLeft());
    const QString told = err.text();
    EXPECT_EQ(told.count(QStringLiteral("lumetick: no sound: ")), 1) << told.toStdString();
}

// True once no process of those listed one to a line in `file` exists
// (a zombie counts as gone).
bool allGone(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> pids = f.readAll().split('\n');
    for (const QByteArray& p : pids) {
        const pid_t pid = p.trimmed().toInt();
        if (pid <= 0)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "))
            return false;
    }
    return true;
}

bool waitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct ForkingHelperCase {
    const char* name;
    const char* afterStart; // what the helper does once it has started its children
    void (*use)(ProcessSoundPlayer& player, const QString& wav);
};

class SoundProcessForking : public SoundProcess, public ::testing::WithParamInterface<ForkingHelperCase> {};

// A helper that starts three children of its own (in the background, out
// of its input's reach) before it answers: whichever way its sound ends,
// they end with it, and the player is left with no child.
TEST_P(SoundProcessForking, NothingTheHelperStartedOutlivesTheSound) {
    const QString kids = path("kids");
    const QByteArray body = "for i in 1 2 3; do sleep 600 </dev/null >/dev/null 2>&1 & echo $! >>'" +
                            QFile::encodeName(kids) + "'; done\n" + GetParam().afterStart;
    const QString helper = script("helper", body.constData());
    StderrCapture err(path("stderr.txt"));
    {
        // Time enough for the helper to start its children before a silent
        // one is given up.
        ProcessSoundPlayer player(helper, 2000);
        GetParam().use(player, path("alarm.wav"));
        EXPECT_EQ(player.helperPid() > 0, QString::fromLatin1(GetParam().name) == QLatin1String("player_destroyed"));
    }
    QFile list(kids);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll().count('\n'), 3);
    EXPECT_TRUE(waitUntil([&] { return allGone(kids); })) << "a child of the helper outlived the sound";
    EXPECT_TRUE(noChildLeft());
}

const ForkingHelperCase kForkingHelpers[] = {
    {"plays_to_the_end", "read line; echo playing; echo done; read rest",
     [](ProcessSoundPlayer& p, const QString& wav) { play(p, wav); }},
    {"never_answers", "exec sleep 600", [](ProcessSoundPlayer& p, const QString& wav) { play(p, wav); }},
    {"warm_up_let_go", "while read line; do :; done",
     [](ProcessSoundPlayer& p, const QString& wav) {
         p.prepare(wav);
         p.release();
         settle(p);
     }},
    {"player_destroyed", "while read line; do :; done",
     [](ProcessSoundPlayer& p, const QString& wav) { p.prepare(wav); }},
};

INSTANTIATE_TEST_SUITE_P(Helpers, SoundProcessForking, ::testing::ValuesIn(kForkingHelpers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetick::soundtest
