// SPDX-License-Identifier: GPL-3.0-or-later
// Tells when sounds begin at a PulseAudio server: records a source (the
// monitor of the bench's null sink) with parec at a 5 ms latency through a
// pipe, and stamps every block of the recording with the wall-clock time
// (CLOCK_REALTIME, of this process, which runs without libfaketime) at which
// it arrived here. Each time a loud sample follows at least 20 ms of
// quiet it prints
//
//   onset <seconds since the epoch of the block's arrival>
//
// at once, so a sound's first sample is dated by the arrival of the block
// that holds it: late by the hop from the server to this process, never
// early. It prints "ready" once a second of the recording has come (the
// monitor streams silence while the sink is idle) and ends on SIGTERM or
// SIGINT, or when parec ends.
//
// Usage: bench_alarm_recorder SOURCE
// The server is the one PULSE_SERVER names.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kThreshold = 1000;
constexpr long long kQuietFrames = kRate / 50;

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

double realNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SOURCE\n", argv[0]);
        return 2;
    }
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string device = std::string("--device=") + argv[1];
    const std::string rate = "--rate=" + std::to_string(kRate);
    const std::string channels = "--channels=" + std::to_string(kChannels);
    const char* args[] = {"parec",          device.c_str(),     "--format=s16le", rate.c_str(),
                          channels.c_str(), "--latency-msec=5", "--raw",          nullptr};
    pid_t parec = -1;
    const int rc = posix_spawnp(&parec, "parec", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start parec: %s\n", std::strerror(rc));
        return 1;
    }

    std::vector<char> buf(1 << 16);
    std::vector<char> partial;
    long long frames = 0;
    long long quietSince = 0; // the frame after the last loud one
    bool loud = false;
    bool ready = false;
    while (!stopRequested) {
        const ssize_t n = read(fds[0], buf.data(), buf.size());
        const double arrived = realNow();
        if (n <= 0)
            break;
        partial.insert(partial.end(), buf.begin(), buf.begin() + n);
        const std::size_t whole = partial.size() / (2 * kChannels) * (2 * kChannels);
        bool onset = false;
        for (std::size_t i = 0; i < whole; i += 2 * kChannels, ++frames) {
            bool anyLoud = false;
            for (int c = 0; c < kChannels; ++c) {
                std::int16_t v;
                std::memcpy(&v, partial.data() + i + 2 * c, 2);
                anyLoud = anyLoud || std::abs(int(v)) > kThreshold;
            }
            if (anyLoud) {
                if (!loud && frames - quietSince >= kQuietFrames)
                    onset = true;
                loud = true;
                quietSince = frames + 1;
            } else {
                loud = false;
            }
        }
        partial.erase(partial.begin(), partial.begin() + long(whole));
        if (!ready && frames >= kRate) {
            ready = true;
            std::printf("ready\n");
        }
        if (onset)
            std::printf("onset %.6f\n", arrived);
        std::fflush(stdout);
    }
    kill(parec, SIGINT);
    waitpid(parec, nullptr, 0);
    return 0;
}
