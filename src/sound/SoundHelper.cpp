// SPDX-License-Identifier: GPL-3.0-or-later
// lumetick-sound: the program's sound player in a process of its own. The
// program starts it for a sound (or a warm-up shortly before one), tells it
// what to play on its standard input, and lets it end after the sound, so
// that SDL and the sound server's libraries are never mapped in the clock's
// own process, and a driver that crashes or hangs takes only this helper
// with it. See sound/SoundHelperProtocol.h for the lines it reads and writes.
#include "sound/SoundHelperProtocol.h"
#include "sound/PulseOutputs.h"
#include "sound/SdlSoundPlayer.h"

#include <QSet>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

using namespace lumetick;

// The player's problems go back to the program, which tells each file and
// cause once in its run: nothing is printed here.
class AnswerLog final : public SoundProblemLog {
public:
    void tell(const QString& path, const char* cause, const QString& why) override {
        (void)path;
        (void)why; // the player's lastProblem() says it
        cause_ = QByteArray(cause);
    }
    void clear() { cause_.clear(); }
    QByteArray cause() const { return cause_.isEmpty() ? QByteArrayLiteral("unknown") : cause_; }

private:
    QByteArray cause_;
};

// Standard input, read in lines.
class Input {
public:
    // Waits up to `timeoutMs` (forever when negative) for more input; false
    // when none came or the input has ended.
    bool fill(int timeoutMs) {
        if (ended_)
            return false;
        pollfd p{0, POLLIN, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = read(0, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return false;
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        lines_.append(chunk, n);
        // A line longer than any command: the other side is not the program.
        if (lines_.overlong())
            ended_ = true;
        return true;
    }
    std::optional<QByteArray> take() { return lines_.take(); }
    // The next line, waiting for it; nothing once the input has ended.
    std::optional<QByteArray> next() {
        for (;;) {
            if (std::optional<QByteArray> line = take())
                return line;
            if (ended_)
                return std::nullopt;
            fill(-1);
        }
    }
    bool ended() const { return ended_; }

private:
    soundhelper::LineBuffer lines_;
    bool ended_ = false;
};

bool answer(const QByteArray& line) {
    return soundhelper::writeLine(line, [](const char* data, std::size_t size) { return write(1, data, size); });
}

// The argument after a command's name, or nothing when `line` is not that
// command.
std::optional<QByteArray> argumentOf(const QByteArray& line, const char* command) {
    const QByteArray prefix = QByteArray(command) + ' ';
    if (!line.startsWith(prefix))
        return std::nullopt;
    return line.mid(prefix.size());
}

// The sound server's outputs, for the program's choice of one: see
// SoundHelperProtocol.h.
int listOutputs() {
    const std::optional<QList<SoundDevice>> outputs = soundServerOutputs(3000);
    if (!outputs)
        return 1;
    for (const SoundDevice& d : *outputs) {
        // A name that the program would not take back is left out.
        if (d.name.isEmpty() || !soundhelper::validDeviceName(d.name))
            continue;
        if (d.isDefault)
            answer(soundhelper::deviceListLine({d.name, {}, true}));
        if (!answer(soundhelper::deviceListLine({d.name, d.description, false})))
            return 1;
    }
    return 0;
}

// A line the helper does not take: said on standard error, once for each
// command, so that a fault on the program's side is seen without a flood.
void ignoring(const char* command, const QByteArray& argument) {
    static QSet<QByteArray> told;
    if (told.contains(command))
        return;
    told.insert(command);
    std::fprintf(stderr, "lumetick-sound: ignoring a %s line that is not valid: \"%s\"\n", command,
                 argument.left(80).toPercentEncoding(" /:.").constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    // Never outlive the program: a clock killed mid-sound takes its sound with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An answer to a program that has gone ends this helper at the write.
    signal(SIGPIPE, SIG_DFL);
    // The helper leads a process group of its own, which is not the
    // terminal's foreground group when the program runs in one: its lines
    // on standard error must not stop it there.
    signal(SIGTTOU, SIG_IGN);
    if (argc == 2 && std::strcmp(argv[1], "--devices") == 0)
        return listOutputs();

    Input input;
    AnswerLog log;
    SdlSoundPlayer player;
    player.setProblemLog(log);
    // The program bounds the helper's life by the sound's length, which only
    // the decoder knows for the formats other than WAV: it is said before
    // the sound is heard.
    player.setOnFallback([](const QString& device) { answer("fallback " + soundhelper::encode(device)); });
    player.setOnStart([](std::chrono::microseconds length) {
        answer("length " + QByteArray::number(qint64((length.count() + 999) / 1000)));
    });
    // The moment the next play starts at, from an `at` line.
    std::optional<qint64> startAt;
    while (std::optional<QByteArray> line = input.next()) {
        if (std::optional<QByteArray> name = argumentOf(*line, "stream")) {
            player.setStreamName(soundhelper::decode(*name));
        } else if (std::optional<QByteArray> device = argumentOf(*line, "device")) {
            if (const std::optional<QString> name = soundhelper::deviceField(*device))
                player.setDevice(*name);
            else
                ignoring("device", *device);
        } else if (std::optional<QByteArray> volume = argumentOf(*line, "volume")) {
            if (const std::optional<int> percent = soundhelper::volumeField(*volume))
                player.setVolume(*percent);
            else
                ignoring("volume", *volume);
        } else if (std::optional<QByteArray> path = argumentOf(*line, "prepare")) {
            player.prepare(soundhelper::decode(*path));
        } else if (std::optional<QByteArray> at = argumentOf(*line, "at")) {
            startAt = soundhelper::atField(*at, soundhelper::realtimeMs());
            if (startAt)
                answer("at " + QByteArray::number(*startAt));
            else
                ignoring("at", *at);
        } else if (std::optional<QByteArray> path = argumentOf(*line, "play")) {
            log.clear();
            qint64 lastBeat = -1;
            bool stopped = false;
            const auto keepPlaying = [&] {
                const qint64 now = soundhelper::steadyMs();
                if (lastBeat < 0 || now - lastBeat >= soundhelper::kHeartbeatMs) {
                    lastBeat = now;
                    if (!answer(QByteArrayLiteral("playing")))
                        return false;
                }
                while (input.fill(0)) {
                }
                while (std::optional<QByteArray> command = input.take())
                    stopped = stopped || *command == "stop";
                return !stopped && !input.ended();
            };
            player.playAt(soundhelper::decode(*path), keepPlaying, std::exchange(startAt, std::nullopt));
            const QString why = player.lastProblem();
            if (why.isEmpty())
                answer(QByteArrayLiteral("done"));
            else
                answer("problem " + log.cause() + '\t' + soundhelper::encode(why));
            if (input.ended())
                break;
        }
        // A `stop` that came after its sound had ended, or anything else:
        // nothing to do.
    }
    player.release();
    return 0;
}
