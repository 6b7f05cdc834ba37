// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ProcessSoundPlayer.h"

#include "system/Say.h"
#include "system/WavLength.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <QTimer>

extern char** environ;

namespace lumetick {

namespace {

// How often a helper told to exit is looked at until it has.
constexpr int kReapLookMs = 10;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The process group of the helper that runs now (its leader's id), or 0:
// for endEveryHelper(), which a signal handler or an exit may call.
std::atomic<pid_t> g_helperGroup{0};

} // namespace

ProcessSoundPlayer::ProcessSoundPlayer(QString helperPath, int answerTimeoutMs, QObject* parent)
    : AlarmPlayer(parent), helperPath_(std::move(helperPath)), answerTimeoutMs_(answerTimeoutMs) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &ProcessSoundPlayer::checkDeadlines);
    reaper_.setInterval(kReapLookMs);
    connect(&reaper_, &QTimer::timeout, this, &ProcessSoundPlayer::reapEnded);
    // A play sent ahead that nothing took over is not let play on.
    aheadGuard_.setSingleShot(true);
    connect(&aheadGuard_, &QTimer::timeout, this, [this] {
        if (ahead_ && !playing_)
            end();
    });
}

// The player goes (the program is ending): each helper is told to exit and
// given kEndTimeoutMs to do so, as the end of a sound gives it, and nothing
// of any is left running afterwards.
ProcessSoundPlayer::~ProcessSoundPlayer() {
    answers_.reset();
    end();
    reaper_.stop();
    while (!ending_.empty()) {
        reapEnded();
        if (!ending_.empty())
            usleep(kReapLookMs * 1000);
    }
}

QString ProcessSoundPlayer::defaultHelperPath(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(LUMETICK_SOUND_HELPER));
}

void ProcessSoundPlayer::noSound(const char* cause, const QString& why) {
    lastProblem_ = why;
    if (toldCauses_.contains(cause))
        return;
    toldCauses_.insert(cause);
    std::fprintf(stderr, "lumetick: no sound: %s\n", shownText(why, kSaidLineLimit).toLocal8Bit().constData());
    std::fflush(stderr);
}

namespace {

// Whether process `pid` (a child not yet reaped) has ended, looked at
// without reaping it: while it is not reaped its id stays its own, and so
// does its group's.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    int looked;
    while ((looked = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    return looked != 0 || info.si_pid != 0;
}

// Ends what is left of the ended (or killed) helper's group and reaps the
// helper; says how it ended.
QString reap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    pid_t expected = pid;
    g_helperGroup.compare_exchange_strong(expected, 0);
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r < 0)
        return QStringLiteral("it has gone");
    if (WIFSIGNALED(status))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("it exited with status %1").arg(WEXITSTATUS(status));
}

} // namespace

bool ProcessSoundPlayer::start(QString& why) {
    if (pid_ > 0 && !hasEnded(pid_))
        return true;
    if (pid_ > 0)
        kill();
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
    sendOutput();
    return true;
}

// A helper starts on the default output at full volume: only a choice
// other than those is sent.
bool ProcessSoundPlayer::sendOutput() {
    bool sent = true;
    if (!device_.isEmpty())
        sent = send("device " + soundhelper::encode(device_));
    if (volume_ != soundhelper::kMaxVolumePercent)
        sent = send("volume " + QByteArray::number(volume_)) && sent;
    return sent;
}

void ProcessSoundPlayer::setOutput(const QString& device, int volumePercent) {
    const QString validDevice = soundhelper::validDeviceName(device) ? device : QString();
    const int volume = std::clamp(volumePercent, 0, soundhelper::kMaxVolumePercent);
    if (validDevice == device_ && volume == volume_)
        return;
    const bool deviceChanged = validDevice != device_;
    const bool volumeChanged = volume != volume_;
    device_ = validDevice;
    volume_ = volume;
    if (pid_ <= 0)
        return;
    // A running helper hears the change (an empty name is the default).
    bool sent = !deviceChanged || send("device " + soundhelper::encode(device_));
    sent = (!volumeChanged || send("volume " + QByteArray::number(volume_))) && sent;
    if (!sent && !playing_)
        kill();
}

void ProcessSoundPlayer::listDevices() {
    if (lister_ != nullptr)
        return;
    lister_ = new QProcess(this);
    lister_->setProgram(helperPath_);
    lister_->setArguments({QStringLiteral("--devices")});
    lister_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lister_->setStandardInputFile(QProcess::nullDevice());
    connect(lister_, &QProcess::finished, this, &ProcessSoundPlayer::devicesAnswered);
    connect(lister_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            devicesAnswered();
    });
    // A list is a few kilobytes at most: more is not the helper speaking.
    connect(lister_, &QProcess::readyReadStandardOutput, this, [this] {
        if (lister_ != nullptr && lister_->bytesAvailable() > 64 * 1024)
            lister_->kill();
    });
    QTimer::singleShot(kListTimeoutMs, lister_, [lister = lister_] { lister->kill(); });
    lister_->start();
}

void ProcessSoundPlayer::devicesAnswered() {
    QProcess* lister = std::exchange(lister_, nullptr);
    if (lister == nullptr)
        return;
    QList<SoundDevice> devices;
    if (lister->exitStatus() == QProcess::NormalExit && lister->exitCode() == 0) {
        QString defaultName;
        const QByteArray out = lister->readAll().left(64 * 1024);
        for (const QByteArray& line : out.split('\n')) {
            const std::optional<SoundDevice> d = soundhelper::deviceListEntry(line);
            if (!d)
                continue;
            if (d->isDefault)
                defaultName = d->name;
            else if (std::none_of(devices.begin(), devices.end(),
                                  [&](const SoundDevice& e) { return e.name == d->name; }))
                devices.append(*d);
        }
        for (SoundDevice& d : devices)
            d.isDefault = d.name == defaultName;
    }
    lister->deleteLater();
    emit devicesListed(devices);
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

void ProcessSoundPlayer::endEveryHelper() {
    const pid_t group = g_helperGroup.exchange(0);
    if (group > 0)
        ::kill(-group, SIGKILL);
}

void ProcessSoundPlayer::kill() {
    answers_.reset();
    ahead_.reset();
    aheadGuard_.stop();
    if (pid_ > 0)
        reap(pid_);
    pid_ = -1;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    preparedPath_.clear();
}

void ProcessSoundPlayer::end() {
    answers_.reset();
    ahead_.reset();
    aheadGuard_.stop();
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    preparedPath_.clear();
    if (pid_ <= 0)
        return;
    ending_.push_back({pid_, soundhelper::steadyMs() + kEndTimeoutMs});
    pid_ = -1;
    if (!reaper_.isActive())
        reaper_.start();
}

void ProcessSoundPlayer::reapEnded() {
    const qint64 now = soundhelper::steadyMs();
    if (playing_ && outputClosedAtMs_ && pid_ > 0) {
        const bool ended = hasEnded(pid_);
        if (ended || now - *outputClosedAtMs_ >= kEndTimeoutMs) {
            const QString status = reap(pid_);
            pid_ = -1;
            kill();
            noSound("ended", QStringLiteral("the sound helper %1 ended before it answered: %2")
                                 .arg(helperPath_, ended ? status : QStringLiteral("it closed its output")));
            if (ending_.empty())
                reaper_.stop();
            finish(lastProblem_);
            return;
        }
    }
    for (auto e = ending_.begin(); e != ending_.end();) {
        if (hasEnded(e->pid) || now >= e->killAtMs) {
            reap(e->pid);
            e = ending_.erase(e);
        } else {
            ++e;
        }
    }
    if (ending_.empty() && !(playing_ && outputClosedAtMs_))
        reaper_.stop();
}

void ProcessSoundPlayer::finish(const QString& problem) {
    playing_ = false;
    answers_.reset();
    deadline_.stop();
    stopSentMs_.reset();
    outputClosedAtMs_.reset();
    lastProblem_ = problem;
    emit finished(problem);
}

bool ProcessSoundPlayer::takesOverAhead(const QString& path) const {
    const qint64 now = soundhelper::steadyMs();
    return ahead_ && ahead_->path == path && ahead_->streamName == streamName_ && ahead_->device == device_
           && ahead_->volume == volume_ && now >= ahead_->dueSteadyMs - kAheadEarlyMs
           && now <= ahead_->dueSteadyMs + kAheadLateMs;
}

void ProcessSoundPlayer::play(const QString& path) {
    if (playing_)
        return;
    lastProblem_.clear();
    if (ahead_) {
        const bool takesOver = takesOverAhead(path);
        if (takesOver && ahead_->playSent) {
            // The helper plays already, or is about to at the moment: this
            // is that play.
            playing_ = true;
            playingPath_ = path;
            preparedPath_.clear();
            begunAtMs_ = soundhelper::steadyMs();
            lastHeardMs_ = begunAtMs_;
            const std::optional<qint64> wavMs = wavLengthMs(path);
            lengthMs_ = ahead_->lengthMs ? std::max(wavMs.value_or(0), *ahead_->lengthMs) : wavMs;
            ahead_.reset();
            aheadGuard_.stop();
            checkDeadlines();
            return;
        }
        if (takesOver) {
            // Its `at` not answered (a helper that does not take one): the
            // warm helper plays now, and one that does take it holds a moment
            // that is now.
            ahead_.reset();
            aheadGuard_.stop();
            answers_.reset();
        } else {
            // Another sound, or a clock that jumped: whatever was sent ahead
            // goes with its helper, and this one plays at once.
            end();
        }
    }
    QString why;
    if (!start(why)) {
        noSound("start", why);
        finish(lastProblem_);
        return;
    }
    playing_ = true;
    playingPath_ = path;
    if (!send("play " + soundhelper::encode(path))) {
        // Gone already: its status says why.
        const bool ended = hasEnded(pid_);
        const QString status = ended ? reap(pid_) : QStringLiteral("it does not read its input");
        if (ended)
            pid_ = -1;
        kill();
        noSound("ended", QStringLiteral("the sound helper %1 ended before it answered: %2").arg(helperPath_, status));
        finish(lastProblem_);
        return;
    }
    preparedPath_.clear();
    begunAtMs_ = soundhelper::steadyMs();
    lastHeardMs_ = begunAtMs_;
    // However often the helper says it is playing, the sound is over once
    // its file's length has passed, and the time allowed for an answer
    // after that.
    lengthMs_ = wavLengthMs(path);
    if (!answers_) {
        answers_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(answers_.get(), &QSocketNotifier::activated, this, &ProcessSoundPlayer::readAnswers);
    }
    checkDeadlines();
}

void ProcessSoundPlayer::playAhead(const QString& path, qint64 dueInMs) {
    if (playing_ || pid_ <= 0 || preparedPath_ != path || dueInMs < kMinAheadMs
        || dueInMs > soundhelper::kMaxAtLeadMs / 2)
        return;
    const qint64 dueSteadyMs = soundhelper::steadyMs() + dueInMs;
    if (ahead_) {
        // The same play again: it is on its way already.
        if (ahead_->path == path && std::abs(ahead_->dueSteadyMs - dueSteadyMs) < kAheadEarlyMs)
            return;
        end();
        return;
    }
    if (hasEnded(pid_))
        return;
    const qint64 epochMs = soundhelper::realtimeMs() + dueInMs;
    if (!send("at " + QByteArray::number(epochMs))) {
        kill();
        return;
    }
    ahead_ = Ahead{path, epochMs, dueSteadyMs, streamName_, device_, volume_, false, std::nullopt};
    aheadGuard_.start(int(dueInMs + kAheadLateMs));
    input_.clear();
    answers_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(answers_.get(), &QSocketNotifier::activated, this, &ProcessSoundPlayer::readAnswers);
}

void ProcessSoundPlayer::tellFallback(const QByteArray& line) {
    const std::optional<QString> device = soundhelper::deviceField(line.mid(9));
    if (device && !toldFallbacks_.contains(*device)) {
        toldFallbacks_.insert(*device);
        std::fprintf(stderr,
                     "lumetick: the alarms' output \"%s\" is not there: playing on the system's default "
                     "output\n",
                     shownText(*device, kShownTextLimit).toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

bool ProcessSoundPlayer::aheadAnswer(const QByteArray& line) {
    if (line == "playing")
        return true;
    if (line.startsWith("fallback ")) {
        tellFallback(line);
        return true;
    }
    if (!ahead_->playSent && line == "at " + QByteArray::number(ahead_->epochMs)) {
        // The helper takes the moment: its play goes now.
        if (!send("play " + soundhelper::encode(ahead_->path))) {
            kill();
            return false;
        }
        ahead_->playSent = true;
        return true;
    }
    if (const std::optional<qint64> decodedMs = soundhelper::lengthAnswer(line)) {
        ahead_->lengthMs = *decodedMs;
        return true;
    }
    // Over before its moment came (a file that cannot be played), or an
    // answer this side does not expect: the helper goes, and the play()
    // at the moment starts anew and hears why.
    end();
    return false;
}

void ProcessSoundPlayer::readAnswers() {
    char chunk[4096];
    const ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0 && !playing_) {
        // Gone while a play sent ahead waited: the play() starts anew.
        kill();
        return;
    }
    if (n <= 0) {
        // Its output closes a moment before its status can be read: it is
        // looked at from the event loop until it can, for kEndTimeoutMs.
        answers_.reset();
        deadline_.stop();
        outputClosedAtMs_ = soundhelper::steadyMs();
        if (!reaper_.isActive())
            reaper_.start();
        reapEnded();
        return;
    }
    input_.append(chunk, n);
    lastHeardMs_ = soundhelper::steadyMs();
    while (const std::optional<QByteArray> answer = input_.take()) {
        const QByteArray& line = *answer;
        if (!playing_) {
            if (!ahead_ || !aheadAnswer(line))
                return;
            continue;
        }
        if (line == "playing")
            continue;
        // The length the helper decoded: the only one known for the
        // formats other than WAV, whose header is read here.
        if (const std::optional<qint64> decodedMs = soundhelper::lengthAnswer(line)) {
            lengthMs_ = std::max(lengthMs_.value_or(0), *decodedMs);
            continue;
        }
        if (line.startsWith("fallback ")) {
            tellFallback(line);
            continue;
        }
        // The answer to an `at` that a play() took over before it came.
        if (line.startsWith("at "))
            continue;
        if (line == "done") {
            end();
            finish({});
            return;
        }
        const qsizetype tab = line.indexOf('\t');
        if (line.startsWith("problem ") && tab > 8) {
            const QByteArray cause = line.mid(8, tab - 8);
            const QString told = soundhelper::decode(line.mid(tab + 1));
            problemLog_.tell(playingPath_, cause.constData(), told);
            end();
            finish(told);
            return;
        }
        kill();
        noSound("answer", QStringLiteral("the sound helper %1 gave an answer this program does not know: %2")
                              .arg(helperPath_, QString::fromUtf8(line.left(80))));
        finish(lastProblem_);
        return;
    }
    if (!playing_) {
        if (input_.overlong())
            kill();
        return;
    }
    if (input_.overlong()) {
        kill();
        noSound("answer", QStringLiteral("the sound helper %1 gave an answer this program does not know: "
                                         "a line of more than %2 bytes")
                              .arg(helperPath_)
                              .arg(soundhelper::kMaxLineBytes));
        finish(lastProblem_);
        return;
    }
    checkDeadlines();
}

// The bounds of a sound, looked at when the helper speaks and when the
// nearest of them falls due; the timer is moved on at each answer, which
// costs no wake-up.
void ProcessSoundPlayer::checkDeadlines() {
    if (!playing_ || outputClosedAtMs_)
        return;
    const qint64 now = soundhelper::steadyMs();
    qint64 next;
    if (stopSentMs_) {
        // Stopped: the sound is over for the program whether or not the
        // helper says so in time.
        if (now - *stopSentMs_ >= kEndTimeoutMs) {
            kill();
            finish({});
            return;
        }
        next = *stopSentMs_ + kEndTimeoutMs;
    } else {
        const qint64 overAt = begunAtMs_ + lengthMs_.value_or(0) + answerTimeoutMs_;
        if (now - lastHeardMs_ >= answerTimeoutMs_) {
            kill();
            noSound("silent", QStringLiteral("the sound helper %1 did not answer within %2 ms, and was ended")
                                  .arg(helperPath_)
                                  .arg(answerTimeoutMs_));
            finish(lastProblem_);
            return;
        }
        if (now >= overAt) {
            kill();
            noSound("overlong", QStringLiteral("the sound helper %1 was still playing %2 ms after a sound of %3 ms "
                                               "had begun, and was ended")
                                    .arg(helperPath_)
                                    .arg(now - begunAtMs_)
                                    .arg(lengthMs_.value_or(0)));
            finish(lastProblem_);
            return;
        }
        next = std::min(lastHeardMs_ + answerTimeoutMs_, overAt);
    }
    deadline_.start(int(std::max<qint64>(1, next - now)));
}

void ProcessSoundPlayer::stop() {
    if (!playing_ || stopSentMs_)
        return;
    stopSentMs_ = soundhelper::steadyMs();
    if (!send(QByteArrayLiteral("stop"))) {
        kill();
        finish({});
        return;
    }
    checkDeadlines();
}

void ProcessSoundPlayer::setStreamName(const QString& name) {
    streamName_ = name;
    if (pid_ > 0 && !send("stream " + soundhelper::encode(name)) && !playing_)
        kill();
}

void ProcessSoundPlayer::prepare(const QString& path) {
    if (playing_)
        return;
    // A helper that plays ahead hears nothing else until its sound.
    if (ahead_) {
        if (ahead_->path == path)
            return;
        end();
    }
    if (pid_ > 0 && preparedPath_ == path && !hasEnded(pid_))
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

void ProcessSoundPlayer::release() {
    if (!playing_)
        end();
}

} // namespace lumetick
