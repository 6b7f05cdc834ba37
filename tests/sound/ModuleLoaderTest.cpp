// SPDX-License-Identifier: GPL-3.0-or-later
// The program's sound module as the program loads it: the real module from
// its place in the build tree (the one the program finds beside itself)
// plays, and is let go after the sound; a module that is missing, or one that
// is not a sound module of this program, gives silence, one line on standard
// error in the whole run, and the reason in lastProblem(), and every later
// sound tries again.

#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "core/ModuleSoundPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace lumetick::soundtest {
namespace {

// What the code under test writes to standard error, kept in a file.
class StderrCapture {
public:
    explicit StderrCapture(const QString& file) : file_(file) {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    QString text() {
        restore();
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    QString file_;
    int saved_ = -1;
};

bool moduleMapped(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

class SoundModule : public ::testing::Test {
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

    QTemporaryDir dir_;
    GeneratedWav wav_;
};

TEST_F(SoundModule, TheProgramFindsTheBuiltModuleBesideItself) {
    EXPECT_EQ(ModuleSoundPlayer::defaultModulePath(QStringLiteral(LUMETICK_TEST_PROGRAM_FOLDER)),
              QStringLiteral(LUMETICK_TEST_SOUND_MODULE));
    EXPECT_TRUE(QFile::exists(QStringLiteral(LUMETICK_TEST_SOUND_MODULE)));
}

TEST_F(SoundModule, TheRealModuleLoadsPlaysAndIsLetGo) {
    ModuleSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_MODULE));
    EXPECT_FALSE(player.moduleLoaded());
    bool loadedDuringSound = false;
    player.setStreamName(QStringLiteral("ID reminder"));
    player.play(path("alarm.wav"), [&] {
        loadedDuringSound = loadedDuringSound || (player.moduleLoaded() && moduleMapped("lumetick-sound-sdl"));
        return true;
    });
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_TRUE(loadedDuringSound);
    EXPECT_GE(findBytes(readFile(path("device-output.raw")), wav_.decoded), 0) << "the sound was not played";
    EXPECT_FALSE(player.moduleLoaded());
    EXPECT_FALSE(moduleMapped("lumetick-sound-sdl")) << "the module stays mapped after the sound";

    // A warm-up loads it, the play that follows uses it, and it goes again.
    player.prepare(path("alarm.wav"));
    EXPECT_TRUE(player.moduleLoaded());
    setEnv("SDL_DISKAUDIOFILE", path("second.raw"));
    player.play(path("alarm.wav"));
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_GE(findBytes(readFile(path("second.raw")), wav_.decoded), 0) << "the warmed-up sound was not played";
    EXPECT_FALSE(moduleMapped("lumetick-sound-sdl"));

    // A warm-up let go unloads it too.
    player.prepare(path("alarm.wav"));
    player.release();
    EXPECT_FALSE(player.moduleLoaded());
    EXPECT_FALSE(moduleMapped("lumetick-sound-sdl"));
}

// The module goes after every sound and comes back for the next: many
// rounds of loading, playing (or warming up and letting go) and unloading
// leave nothing behind and every sound is played.
TEST_F(SoundModule, ManyRoundsOfLoadingAndUnloading) {
    ModuleSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_MODULE));
    const GeneratedWav shortWav = makeWav({Encoding::Pcm16, 22050, 1, 0.05});
    ASSERT_TRUE(writeFile(path("short.wav"), shortWav.file));
    for (int round = 0; round < 12; ++round) {
        const QString output = dir_.filePath(QStringLiteral("round-%1.raw").arg(round));
        setEnv("SDL_DISKAUDIOFILE", output);
        if (round % 3 == 1) {
            player.prepare(path("short.wav"));
            player.release();
        }
        if (round % 3 == 2)
            player.prepare(path("short.wav"));
        player.setStreamName(QStringLiteral("round %1").arg(round));
        player.play(path("short.wav"));
        ASSERT_EQ(player.lastProblem(), QString()) << "round " << round;
        ASSERT_GE(findBytes(readFile(output), shortWav.decoded), 0) << "round " << round;
        ASSERT_FALSE(moduleMapped("lumetick-sound-sdl")) << "round " << round;
    }
}

// The player's own problems come through: a missing file says so.
// The module is let go after each sound, and the player made anew: the line
// on standard error for a file's problem still comes once in the run, while
// lastProblem() says it after every play.
TEST_F(SoundModule, ThePlayersProblemIsPassedOnAndToldOnceAcrossReloads) {
    StderrCapture err(path("stderr.txt"));
    ModuleSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_MODULE));
    for (int i = 0; i < 3; ++i) {
        player.play(path("no such file.wav"));
        EXPECT_EQ(player.lastProblem(), QStringLiteral("the file does not exist"));
        EXPECT_FALSE(player.moduleLoaded());
    }
    player.play(path("empty.wav"));
    const QString told = err.text();
    EXPECT_EQ(told.count(QStringLiteral("no such file.wav")), 1) << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("lumetick: not playing")), 2) << told.toStdString();
}

struct BrokenModuleCase {
    const char* name;
    const char* module; // the file to load
    const char* why;    // what lastProblem() holds
};

class SoundModuleBroken : public SoundModule, public ::testing::WithParamInterface<BrokenModuleCase> {};

TEST_P(SoundModuleBroken, SilenceOneLineAndTheNextSoundTriesAgain) {
    const QString module = QString::fromUtf8(GetParam().module).replace(QStringLiteral("@TMP@"), dir_.path());
    StderrCapture err(path("stderr.txt"));
    ModuleSoundPlayer player(module);
    player.play(path("alarm.wav"));
    const QString first = player.lastProblem();
    player.prepare(path("alarm.wav"));
    player.release();
    player.play(path("alarm.wav"));
    const QString second = player.lastProblem();
    const QString told = err.text();

    EXPECT_TRUE(first.contains(QString::fromUtf8(GetParam().why))) << first.toStdString();
    EXPECT_TRUE(first.contains(module)) << first.toStdString();
    EXPECT_EQ(second, first) << "the second sound did not try again";
    EXPECT_FALSE(player.moduleLoaded());
    EXPECT_FALSE(QFile::exists(path("device-output.raw"))) << "something was played";
    EXPECT_EQ(told.count(QLatin1Char('\n')), 1) << told.toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("lumetick: no sound: ") + first)) << told.toStdString();
}

const BrokenModuleCase kBrokenModules[] = {
    {"missing", "@TMP@/lumetick-sound-sdl.so", "cannot load"},
    {"not_a_library", LUMETICK_TEST_SOURCE_FILE, "cannot load"},
    {"no_factory", LUMETICK_TEST_STRAY_NO_FACTORY, "lacks lumetick_sound_module_create_player"},
    {"other_version", LUMETICK_TEST_STRAY_OTHER_ABI, "is built for version 999 of the sound interface"},
};

INSTANTIATE_TEST_SUITE_P(Modules, SoundModuleBroken, ::testing::ValuesIn(kBrokenModules),
                         [](const auto& info) { return std::string(info.param.name); });

// The module appears after a failed sound: the next sound plays.
TEST_F(SoundModule, AModuleThatAppearsLaterIsUsed) {
    const QString module = path("lumetick-sound-sdl.so");
    StderrCapture err(path("stderr.txt"));
    ModuleSoundPlayer player(module);
    player.play(path("alarm.wav"));
    EXPECT_FALSE(player.lastProblem().isEmpty());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMETICK_TEST_SOUND_MODULE), module));
    player.play(path("alarm.wav"));
    EXPECT_EQ(player.lastProblem(), QString());
    EXPECT_GE(findBytes(readFile(path("device-output.raw")), wav_.decoded), 0);
    EXPECT_EQ(err.text().count(QStringLiteral("lumetick: no sound:")), 1);
}

} // namespace
} // namespace lumetick::soundtest
