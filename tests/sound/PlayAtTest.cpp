// SPDX-License-Identifier: GPL-3.0-or-later
// A play sent ahead with its moment, through the real helper into a real
// PulseAudio server that the test starts headless: the first sample reaches
// the null sink's monitor at the moment, not before it and not a second
// late. When the play cannot be sent ahead (no warm-up, a helper that does
// not take a moment) or the play() comes at another time than its moment (a
// clock that jumped), the sound plays once, at once. The times are those of
// the recording's blocks as they arrive here: late by the hop from the
// server, never early. The helper places the first sample from its estimate
// of the stream's latency, which a starved machine can make a little short
// (0.3 ms early was seen beside two CPU burners): a sound at most
// kEstimateSlackUs before its moment counts as at the moment, one that plays
// at once (150 ms or more early here) does not. Correctness bounds, not speed
// figures (those are the benchmark's).

#include "PulseServer.h"
#include "SoundTestSupport.h"
#include "WavWriter.h"

#include "PlayToEnd.h"
#include "system/ProcessSoundPlayer.h"
#include "sound/SdlSoundPlayer.h"

#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace lumetick::soundtest {
// How far before its moment a first sample may land and still count as at
// the moment: the helper's latency estimate, not a play sent at once.
constexpr qint64 kEstimateSlackUs = 5000;

namespace {

using namespace std::chrono_literals;

constexpr double kSoundSeconds = 0.3;
constexpr long long kSoundFrames = static_cast<long long>(kSoundSeconds * PulseServer::kRate);

qint64 realtimeUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Records the sink's monitor through parec and dates each sound's first
// loud sample (after at least 20 ms of quiet) by the arrival of the block
// that holds it, on CLOCK_REALTIME: late by the hop from the server, never
// early.
class OnsetRecorder {
public:
    ~OnsetRecorder() { stop(); }
    bool start() {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string device = std::string("--device=") + PulseServer::kSink + ".monitor";
        const std::string rate = "--rate=" + std::to_string(PulseServer::kRate);
        const char* args[] = {"parec",          device.c_str(),     "--format=s16le", rate.c_str(),
                              "--channels=2",   "--latency-msec=5", "--raw",          nullptr};
        const int rc = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(args), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            return false;
        }
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
        // The monitor streams silence while the sink is idle.
        return waitFor([&] { return frames_.load() >= PulseServer::kRate / 2; }, 10s);
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable())
            reader_.join();
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    // The onsets so far, in microseconds on CLOCK_REALTIME.
    std::vector<qint64> onsets() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return onsets_;
    }
    // The sounds begun in a span: onsets less than `gapUs` after the last
    // loud one are the same sound (a stream that ran dry for a moment on a
    // busy machine breaks a sound in pieces).
    std::vector<qint64> soundsBetween(qint64 fromUs, qint64 toUs, qint64 gapUs = 400000) {
        std::vector<qint64> found;
        qint64 last = 0;
        for (const qint64 t : onsets())
            if (t >= fromUs && t < toUs) {
                if (found.empty() || t - last >= gapUs)
                    found.push_back(t);
                last = t;
            }
        return found;
    }
    // How many loud frames came in a span: twice a sound's length is that
    // sound heard twice, however it was broken up.
    long long loudFramesBetween(qint64 fromUs, qint64 toUs) {
        const std::lock_guard<std::mutex> lock(mutex_);
        long long n = 0;
        for (const auto& [at, count] : loudBlocks_)
            if (at >= fromUs && at < toUs)
                n += count;
        return n;
    }

private:
    void read() {
        constexpr int kFrameBytes = 4;
        constexpr int kThreshold = 1000;
        constexpr long long kQuietFrames = PulseServer::kRate / 50;
        std::vector<char> buf(1 << 16);
        std::vector<char> partial;
        long long quietSince = 0;
        bool loud = false;
        for (;;) {
            const ssize_t n = ::read(fd_, buf.data(), buf.size());
            const qint64 arrived = realtimeUs();
            if (n <= 0)
                return;
            partial.insert(partial.end(), buf.begin(), buf.begin() + n);
            const std::size_t whole = partial.size() / kFrameBytes * kFrameBytes;
            const auto blockFrames = static_cast<long long>(whole / kFrameBytes);
            long long f = frames_.load();
            long long loudFrames = 0;
            for (long long i = 0; i < blockFrames; ++i, ++f) {
                bool anyLoud = false;
                for (int c = 0; c < 2; ++c) {
                    std::int16_t v;
                    std::memcpy(&v, partial.data() + i * kFrameBytes + 2 * c, 2);
                    anyLoud = anyLoud || std::abs(int(v)) > kThreshold;
                }
                if (anyLoud) {
                    ++loudFrames;
                    if (!loud && f - quietSince >= kQuietFrames) {
                        const std::lock_guard<std::mutex> lock(mutex_);
                        onsets_.push_back(arrived);
                    }
                    loud = true;
                    quietSince = f + 1;
                } else {
                    loud = false;
                }
            }
            if (loudFrames > 0) {
                const std::lock_guard<std::mutex> lock(mutex_);
                loudBlocks_.emplace_back(arrived, loudFrames);
            }
            frames_ = f;
            partial.erase(partial.begin(), partial.begin() + long(whole));
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<long long> frames_{0};
    std::mutex mutex_;
    std::vector<qint64> onsets_;
    std::vector<std::pair<qint64, long long>> loudBlocks_;
};

// Runs the event loop for `ms`, or until `done` holds.
void runEvents(qint64 ms, const std::function<bool()>& done = [] { return false; }) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    look.start(1);
    if (!done())
        loop.exec();
}

// Waits for the sound that plays to end, and for its helper to go.
void waitForEnd(ProcessSoundPlayer& player) {
    runEvents(10000, [&] { return !player.isPlaying(); });
    settle(player);
}

class SoundPulseAt : public ::testing::Test {
protected:
    void SetUp() override {
        if (PulseServer::executable().isEmpty())
            GTEST_SKIP() << "pulseaudio is not installed (scripts/install-deps test installs it)";
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            GTEST_SKIP() << "parec is not installed (package pulseaudio-utils)";
        if (!useAudioDriver("pulseaudio"))
            GTEST_SKIP() << "SDL audio already runs on another driver: run this test in a process of its own";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(server_.start(dir_.path())) << server_.error().toStdString();
        file_ = dir_.filePath(QStringLiteral("alarm.wav"));
        ASSERT_TRUE(writeFile(file_, makeWav({Encoding::Pcm16, PulseServer::kRate, 2, kSoundSeconds}).file));
        ASSERT_TRUE(recorder_.start()) << "parec did not record\n" << server_.log().toStdString();
    }
    void TearDown() override {
        recorder_.stop();
        server_.stop();
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // A warm-up, then the play sent `leadMs` ahead; the moment, on
    // CLOCK_REALTIME and on the steady clock.
    struct Moment {
        qint64 realUs;
        qint64 steadyMs;
    };
    Moment warmAndSendAhead(ProcessSoundPlayer& player, qint64 leadMs = 1500) {
        player.setStreamName(QStringLiteral("Time-signal announcement"));
        player.prepare(file_);
        const Moment m{realtimeUs() + leadMs * 1000, soundhelper::steadyMs() + leadMs};
        player.playAhead(file_, leadMs);
        return m;
    }
    // Runs the event loop up to the moment, then plays, as the alarm does.
    void playAtMoment(ProcessSoundPlayer& player, const Moment& m) {
        runEvents(std::max<qint64>(0, m.steadyMs - soundhelper::steadyMs()));
        player.play(file_);
    }

    QTemporaryDir dir_;
    PulseServer server_;
    OnsetRecorder recorder_;
    QString file_;
};

// Three alarms in a row: each first sample at its moment, not before it,
// and well within a second after it; one sound each.
TEST_F(SoundPulseAt, TheFirstSampleReachesTheSinkAtTheMoment) {
    ProcessSoundPlayer player(QStringLiteral(LUMETICK_TEST_SOUND_HELPER));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const qint64 startUs = realtimeUs();
        const Moment m = warmAndSendAhead(player);
        runEvents(1000, [&] { return player.playSentAhead(); });
        ASSERT_TRUE(player.playSentAhead()) << "the helper did not take the play ahead";
        playAtMoment(player, m);
        ASSERT_TRUE(player.isPlaying());
        waitForEnd(player);
        EXPECT_EQ(player.lastProblem(), QString());
        // Long enough after the moment for a second sound to show.
        runEvents(std::max<qint64>(0, (m.realUs - realtimeUs()) / 1000 + 1500));
        const qint64 endUs = realtimeUs();
        const std::vector<qint64> heard = recorder_.soundsBetween(startUs, endUs);
        ASSERT_EQ(heard.size(), 1u) << "not one sound around the moment";
        EXPECT_LT(recorder_.loudFramesBetween(startUs, endUs), kSoundFrames * 3 / 2) << "the sound was heard twice";
        std::printf("[ measured ] first sample %+.1f ms from the moment\n", (heard[0] - m.realUs) / 1000.0);
        EXPECT_GE(heard[0], m.realUs - kEstimateSlackUs) << "the sound came before its moment";
        EXPECT_LT(heard[0], m.realUs + 1000000) << "the sound came a second late";
    }
}

// The player in the helper given the moment itself, near or further off:
// with time to find its place on the stream, and with too little for that
// (a helper that was slow to start), the first sample is not early and not
// a second late.
TEST_F(SoundPulseAt, ThePlayerStartsAtTheMomentItIsGivenNearOrFar) {
    for (const qint64 leadMs : {150, 1000}) {
        SCOPED_TRACE(leadMs);
        SdlSoundPlayer player;
        player.prepare(file_);
        const qint64 startUs = realtimeUs();
        const qint64 momentMs = startUs / 1000 + leadMs;
        player.playAt(file_, [] { return true; }, momentMs);
        EXPECT_EQ(player.lastProblem(), QString());
        runEvents(1500);
        const std::vector<qint64> heard = recorder_.soundsBetween(startUs, realtimeUs());
        ASSERT_EQ(heard.size(), 1u);
        std::printf("[ measured ] %lld ms ahead: first sample %+.1f ms from the moment\n", (long long)leadMs,
                    (heard[0] - momentMs * 1000) / 1000.0);
        EXPECT_GE(heard[0], momentMs * 1000 - kEstimateSlackUs) << "the sound came before its moment";
        EXPECT_LT(heard[0], momentMs * 1000 + 1000000) << "the sound came a second late";
    }
}

// A play that cannot go ahead, or that comes at another time than the one
// sent ahead: one sound, at once when play() is called.
TEST_F(SoundPulseAt, FallbacksPlayOnceAtOnce) {
    // A helper that does not take a moment: the real one behind a filter
    // that drops `at` lines, as an older helper would not understand them.
    const QString older = path("older-helper");
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ngrep --line-buffered -v '^at ' | \"" LUMETICK_TEST_SOUND_HELPER "\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Case {
        const char* name;
        QString helper;
        bool warm;
        // How long before the moment play() comes: 0 at the moment, more
        // when the clock jumped forward since the play was sent ahead.
        qint64 earlyMs;
    } cases[] = {
        {"not warm", QStringLiteral(LUMETICK_TEST_SOUND_HELPER), false, 0},
        {"clock jumped", QStringLiteral(LUMETICK_TEST_SOUND_HELPER), true, 1200},
        {"older helper", older, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessSoundPlayer player(c.helper);
        const qint64 startUs = realtimeUs();
        const qint64 leadMs = 1500;
        Moment m{realtimeUs() + leadMs * 1000, soundhelper::steadyMs() + leadMs};
        if (c.warm) {
            m = warmAndSendAhead(player, leadMs);
            runEvents(1000, [&] { return player.playSentAhead(); });
        } else {
            player.playAhead(file_, leadMs);
        }
        EXPECT_EQ(player.playSentAhead(), c.warm && c.helper != older);
        runEvents(std::max<qint64>(0, m.steadyMs - c.earlyMs - soundhelper::steadyMs()));
        const qint64 calledUs = realtimeUs();
        player.play(file_);
        waitForEnd(player);
        EXPECT_EQ(player.lastProblem(), QString());
        // Long enough after the moment for a second sound to show.
        runEvents(std::max<qint64>(0, (m.realUs - realtimeUs()) / 1000 + 1500));
        const qint64 endUs = realtimeUs();
        const std::vector<qint64> heard = recorder_.soundsBetween(startUs, endUs);
        ASSERT_EQ(heard.size(), 1u) << "not one sound";
        EXPECT_LT(recorder_.loudFramesBetween(startUs, endUs), kSoundFrames * 3 / 2) << "the sound was heard twice";
        std::printf("[ measured ] %s: first sample %+.1f ms from the play() call\n", c.name,
                    (heard[0] - calledUs) / 1000.0);
        EXPECT_GE(heard[0], calledUs) << "a sound before the play() call";
        // At once: before the moment when play() came well before it, and
        // well within a second of the call in any case.
        EXPECT_LT(heard[0], calledUs + 1000000);
        if (c.earlyMs > 0) {
            EXPECT_LT(heard[0], m.realUs - 300000) << "the sound waited for the moment sent ahead";
        }
        settle(player);
    }
}

} // namespace
} // namespace lumetick::soundtest
