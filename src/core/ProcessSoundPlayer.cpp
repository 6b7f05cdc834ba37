// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProcessSoundPlayer.h"

#include "core/WavLength.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <optional>
#include <utility>

extern char** environ;

namespace lumetick {

namespace {

// How long one look at the helper's answer waits.
constexpr int kSliceMs = 2;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The process group of the helper that runs now (its leader's id), or 0:
// for endEveryHelper(), which a signal handler or an exit may call.
std::atomic<pid_t> g_helperGroup{0};

} // namespace

ProcessSoundPlayer::ProcessSoundPlayer(QString helperPath, int answerTimeoutMs)
    : helperPath_(std::move(helperPath)), answerTimeoutMs_(answerTimeoutMs) {}

ProcessSoundPlayer::~ProcessSoundPlayer() { end(); }

QString ProcessSoundPlayer::defaultHelperPath(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(LUMETICK_SOUND_HELPER));
}

void ProcessSoundPlayer::noSound(const char* cause, const QString& why) {
    lastProblem_ = why;
    if (toldCauses_.contains(cause))
        return;
    toldCauses_.insert(cause);
    std::fprintf(stderr, "lumetick: no sound: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool ProcessSoundPlayer::start(QString& why) {
    if (pid_ > 0 && endedWhy().isEmpty())
        return true;
    end();
    // One socket both ways: the helper's standard input and output. Writes
    // to it can be kept from raising SIGPIPE in the program when the helper
    // has gone, which a pipe cannot.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        why = QStringLiteral("cannot start %1: %2").arg(helperPath_, errnoText(errno));
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], 0);
    posix_spawn_file_actions_adddup2(&files, ends[1], 1);
    // Nothing else of the program's is open in the helper.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    // The helper starts with no signal blocked and every signal's default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own, which the helper leads: whatever it starts
    // in turn is in it too, and ends with it.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    const QByteArray file = QFile::encodeName(helperPath_);
    char* argv[] = {const_cast<char*>(file.constData()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, file.constData(), &files, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (error != 0) {
        close(ends[0]);
        why = QStringLiteral("cannot start %1: %2").arg(helperPath_, errnoText(error));
        return false;
    }
    pid_ = pid;
    g_helperGroup = pid;
    fd_ = ends[0];
    input_.clear();
    preparedPath_.clear();
    if (!streamName_.isEmpty())
        send("stream " + soundhelper::encode(streamName_));
    return true;
}

bool ProcessSoundPlayer::send(const QByteArray& line) {
    if (fd_ < 0)
        return false;
    // The helper reads every line it is sent, and a command is far smaller
    // than the socket's buffer: a full buffer means a helper that no longer
    // reads.
    return soundhelper::writeLine(line, [this](const char* data, std::size_t size) {
        return ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    });
}

QString ProcessSoundPlayer::endedWhy() {
    if (pid_ <= 0)
        return QStringLiteral("it is not running");
    // Looked at without reaping it: while the helper is not reaped its id
    // stays its own, and so does its group's, which is ended first with
    // anything the helper left running in it.
    siginfo_t info{};
    int looked;
    while ((looked = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    if (looked == 0 && info.si_pid == 0)
        return {};
    endGroup();
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (r < 0)
        return QStringLiteral("it has gone");
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("it exited with status %1").arg(WEXITSTATUS(status));
}

void ProcessSoundPlayer::endGroup() {
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGKILL);
    pid_t expected = pid_;
    g_helperGroup.compare_exchange_strong(expected, 0);
}

void ProcessSoundPlayer::endEveryHelper() {
    const pid_t group = g_helperGroup.exchange(0);
    if (group > 0)
        ::kill(-group, SIGKILL);
}

void ProcessSoundPlayer::kill() {
    if (pid_ > 0) {
        endGroup();
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    preparedPath_.clear();
}

void ProcessSoundPlayer::end() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    preparedPath_.clear();
    if (pid_ <= 0)
        return;
    const qint64 deadline = soundhelper::steadyMs() + kEndTimeoutMs;
    while (endedWhy().isEmpty()) {
        if (soundhelper::steadyMs() >= deadline) {
            kill();
            return;
        }
        poll(nullptr, 0, kSliceMs);
    }
}

void ProcessSoundPlayer::play(const QString& path, const std::function<bool()>& keepPlaying) {
    lastProblem_.clear();
    QString why;
    if (!start(why)) {
        noSound("start", why);
        return;
    }
    const auto ended = [&] {
        // Its output closes a moment before its status can be read.
        QString status;
        const qint64 deadline = soundhelper::steadyMs() + kEndTimeoutMs;
        while ((status = endedWhy()).isEmpty() && soundhelper::steadyMs() < deadline)
            poll(nullptr, 0, kSliceMs);
        kill();
        noSound("ended", QStringLiteral("the sound helper %1 ended before it answered: %2")
                             .arg(helperPath_, status.isEmpty() ? QStringLiteral("it closed its output") : status));
    };
    if (!send("play " + soundhelper::encode(path))) {
        ended();
        return;
    }
    preparedPath_.clear();

    const qint64 begunAt = soundhelper::steadyMs();
    qint64 lastHeard = begunAt;
    // However often the helper says it is playing, the sound is over once
    // its file's length has passed, and the time allowed for an answer
    // after that.
    std::optional<qint64> lengthMs = wavLengthMs(path);
    qint64 overAt = begunAt + lengthMs.value_or(0) + answerTimeoutMs_;
    std::optional<qint64> stopSent;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, kSliceMs) > 0) {
            char chunk[4096];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                ended();
                return;
            }
            if (n > 0) {
                input_.append(chunk, n);
                lastHeard = soundhelper::steadyMs();
            }
        }
        while (const std::optional<QByteArray> answer = input_.take()) {
            const QByteArray& line = *answer;
            if (line == "playing")
                continue;
            // The length the helper decoded: the only one known for the
            // formats other than WAV, whose header is read here.
            if (const std::optional<qint64> decodedMs = soundhelper::lengthAnswer(line)) {
                lengthMs = std::max(lengthMs.value_or(0), *decodedMs);
                overAt = begunAt + *lengthMs + answerTimeoutMs_;
                continue;
            }
            if (line == "done") {
                end();
                return;
            }
            const qsizetype tab = line.indexOf('\t');
            if (line.startsWith("problem ") && tab > 8) {
                const QByteArray cause = line.mid(8, tab - 8);
                const QString told = soundhelper::decode(line.mid(tab + 1));
                problemLog_.tell(path, cause.constData(), told);
                lastProblem_ = told;
                end();
                return;
            }
            kill();
            noSound("answer", QStringLiteral("the sound helper %1 gave an answer this program does not know: %2")
                                  .arg(helperPath_, QString::fromUtf8(line.left(80))));
            return;
        }
        if (input_.overlong()) {
            kill();
            noSound("answer", QStringLiteral("the sound helper %1 gave an answer this program does not know: "
                                             "a line of more than %2 bytes")
                                  .arg(helperPath_)
                                  .arg(soundhelper::kMaxLineBytes));
            return;
        }
        const qint64 now = soundhelper::steadyMs();
        if (stopSent) {
            // Stopped: the sound is over for the program whether or not the
            // helper says so in time.
            if (now - *stopSent >= kEndTimeoutMs) {
                kill();
                return;
            }
        } else if (!keepPlaying()) {
            stopSent = soundhelper::steadyMs();
            if (!send(QByteArrayLiteral("stop"))) {
                kill();
                return;
            }
        } else if (now - lastHeard >= answerTimeoutMs_) {
            kill();
            noSound("silent", QStringLiteral("the sound helper %1 did not answer within %2 ms, and was ended")
                                  .arg(helperPath_)
                                  .arg(answerTimeoutMs_));
            return;
        } else if (now >= overAt) {
            kill();
            noSound("overlong", QStringLiteral("the sound helper %1 was still playing %2 ms after a sound of %3 ms "
                                               "had begun, and was ended")
                                    .arg(helperPath_)
                                    .arg(now - begunAt)
                                    .arg(lengthMs.value_or(0)));
            return;
        }
    }
}

void ProcessSoundPlayer::setStreamName(const QString& name) {
    streamName_ = name;
    if (pid_ > 0 && !send("stream " + soundhelper::encode(name)))
        kill();
}

void ProcessSoundPlayer::prepare(const QString& path) {
    if (pid_ > 0 && preparedPath_ == path && endedWhy().isEmpty())
        return;
    QString why;
    if (!start(why)) {
        // A warm-up is no sound: what the last play() said stays.
        const QString problemBefore = lastProblem_;
        noSound("start", why);
        lastProblem_ = problemBefore;
        return;
    }
    if (!send("prepare " + soundhelper::encode(path))) {
        // Gone already: the play starts it anew.
        kill();
        return;
    }
    preparedPath_ = path;
}

void ProcessSoundPlayer::release() { end(); }

} // namespace lumetick
