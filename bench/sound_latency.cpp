// SPDX-License-Identifier: GPL-3.0-or-later
// How long after SdlSoundPlayer::play() is called the sound's first sample
// comes out of the audio server: a private PulseAudio server with a null
// sink (the sound tests' helper), its monitor recorded by parec with a 5 ms
// latency through a pipe, every block of the recording stamped with the time
// it arrived here. The figure is the time from the call to the arrival of
// the block that holds the first loud sample: the server had the sample no
// later than that, so it errs late, by the few milliseconds a block takes
// from the server to this process, never early. (Dating the sample inside
// the recording by its frame number does not work: the null sink plays in
// blocks, ahead of the clock.)
//
// Usage: bench_sound_latency PLAYS
// Prints "first ms=..." (the first play, which starts SDL's audio and
// connects to the server) and "warm n=... p50=... p90=... max=..." for the
// later plays, then "plays ms=..." with every play in order, the first one
// first (bench.py runs it as several processes and pools the figures).
// Exits 77 when PulseAudio or parec is missing.
#include "PulseServer.h"
#include "SoundTestSupport.h"

#include "sound/SdlSoundPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace lumetick;
using namespace lumetick::soundtest;
using Clock = std::chrono::steady_clock;

constexpr int kRate = PulseServer::kRate;
constexpr int kChannels = PulseServer::kChannels;
constexpr int kFrameBytes = 2 * kChannels;
constexpr int kSoundFrames = kRate / 5; // 0.2 s
constexpr int kLoud = 20000;
constexpr int kThreshold = 1000;

double secondsSince(Clock::time_point origin, Clock::time_point t) {
    return std::chrono::duration<double>(t - origin).count();
}

// A 16-bit stereo WAV in the sink's own format (so the server passes the
// samples through untouched): a square wave at full swing from the very
// first sample.
QByteArray loudWav() {
    QByteArray data;
    for (int i = 0; i < kSoundFrames; ++i) {
        const std::int16_t v = ((i / 50) % 2 == 0) ? kLoud : -kLoud;
        for (int c = 0; c < kChannels; ++c)
            data.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto le32 = [](std::uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](std::uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray wav = "RIFF" + le32(36 + std::uint32_t(data.size())) + "WAVE";
    wav += "fmt " + le32(16) + le16(1) + le16(kChannels) + le32(kRate) + le32(kRate * kFrameBytes) + le16(kFrameBytes)
           + le16(16);
    wav += "data" + le32(std::uint32_t(data.size())) + data;
    return wav;
}

// parec writing the monitor's raw samples into a pipe that a thread reads,
// noting when each block arrived and at which frame it ends.
class Recorder {
public:
    struct Block {
        double arrived;     // seconds since the origin
        long long endFrame; // frames recorded up to the end of this block
    };

    explicit Recorder(Clock::time_point origin) : origin_(origin) {}
    ~Recorder() { stop(); }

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
        const std::string rate = "--rate=" + std::to_string(kRate);
        const std::string channels = "--channels=" + std::to_string(kChannels);
        const char* argv[] = {"parec",          device.c_str(),     "--format=s16le", rate.c_str(),
                              channels.c_str(), "--latency-msec=5", "--raw",          nullptr};
        const int rc = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return false;
        }
        fd_ = fds[0];
        thread_ = std::thread([this] { readLoop(); });
        return true;
    }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGINT);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    long long frames() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<long long>(samples_.size() / kChannels);
    }

    // The first frame at or after `from` whose sample is loud, or -1.
    long long firstLoudFrame(long long from) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = std::size_t(from) * kChannels; i < samples_.size(); ++i)
            if (std::abs(int(samples_[i])) > kThreshold)
                return static_cast<long long>(i / kChannels);
        return -1;
    }

    // When the block holding `frame` arrived here.
    double arrivalOf(long long frame) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Block& b : blocks_)
            if (b.endFrame > frame)
                return b.arrived;
        return INFINITY;
    }

private:
    void readLoop() {
        std::vector<char> buf(1 << 16);
        std::vector<char> partial;
        for (;;) {
            const ssize_t n = read(fd_, buf.data(), buf.size());
            const double now = secondsSince(origin_, Clock::now());
            if (n <= 0)
                return;
            partial.insert(partial.end(), buf.begin(), buf.begin() + n);
            const std::size_t whole = partial.size() / 2 * 2;
            std::lock_guard<std::mutex> lock(mutex_);
            for (std::size_t i = 0; i < whole; i += 2) {
                std::int16_t v;
                std::memcpy(&v, partial.data() + i, 2);
                samples_.push_back(v);
            }
            partial.erase(partial.begin(), partial.begin() + long(whole));
            blocks_.push_back({now, static_cast<long long>(samples_.size() / kChannels)});
        }
    }

    Clock::time_point origin_;
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    std::vector<Block> blocks_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int plays = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    if (PulseServer::executable().isEmpty() || QStandardPaths::findExecutable("parec").isEmpty()) {
        std::printf("PulseAudio (pulseaudio, parec) is not installed\n");
        return 77;
    }
    // A short folder: the server's socket path must fit in a sockaddr_un.
    QTemporaryDir dir(QStringLiteral("/tmp/lumetick-sound-XXXXXX"));
    PulseServer server;
    if (!dir.isValid() || !server.start(dir.path())) {
        std::fprintf(stderr, "no PulseAudio server: %s\n", qPrintable(server.error()));
        return 1;
    }
    useAudioDriver("pulseaudio");
    const QString file = dir.filePath(QStringLiteral("loud.wav"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(loudWav()) < 0)
            return 1;
    }

    const Clock::time_point origin = Clock::now();
    Recorder recorder(origin);
    if (!recorder.start()) {
        std::fprintf(stderr, "cannot start parec\n");
        return 1;
    }
    // The monitor streams silence while the sink is idle: a second of it
    // shows that the recording runs and gives blocks to date frames by.
    if (!waitFor([&] { return recorder.frames() > kRate; }, std::chrono::seconds(10))) {
        std::fprintf(stderr, "parec records nothing\n%s\n", qPrintable(server.log()));
        return 1;
    }

    SdlSoundPlayer player;
    std::vector<double> latencies;
    long long searchFrom = recorder.frames();
    for (int i = 0; i < plays; ++i) {
        const double called = secondsSince(origin, Clock::now());
        player.play(file);
        // Until the recording holds the sound, and a little more so that
        // blocks after it bound its time as well.
        long long onset = -1;
        waitFor([&] { return (onset = recorder.firstLoudFrame(searchFrom)) >= 0; }, std::chrono::seconds(3));
        if (onset < 0) {
            std::fprintf(stderr, "play %d: the sound never reached the sink\n%s\n", i + 1, qPrintable(server.log()));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double ms = (recorder.arrivalOf(onset) - called) * 1000.0;
        latencies.push_back(ms);
        std::fprintf(stderr, "play %d: %.1f ms\n", i + 1, ms);
        searchFrom = onset + kSoundFrames + kRate / 20;
        if (!waitFor([&] { return recorder.frames() >= searchFrom; }, std::chrono::seconds(3))) {
            std::fprintf(stderr, "the recording stopped\n");
            return 1;
        }
    }
    recorder.stop();
    server.stop();

    std::printf("first ms=%.1f\n", latencies.front());
    std::vector<double> warm(latencies.begin() + 1, latencies.end());
    std::sort(warm.begin(), warm.end());
    auto pct = [&](double p) {
        return warm[std::min(warm.size() - 1, std::size_t(std::ceil(p / 100 * warm.size())) - 1)];
    };
    std::printf("warm n=%zu min=%.1f p50=%.1f p90=%.1f max=%.1f\n", warm.size(), warm.front(), pct(50), pct(90),
                warm.back());
    std::printf("plays ms=");
    for (std::size_t i = 0; i < latencies.size(); ++i)
        std::printf("%s%.1f", i == 0 ? "" : ",", latencies[i]);
    std::printf("\n");
    return 0;
}
