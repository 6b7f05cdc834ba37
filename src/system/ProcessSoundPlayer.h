// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/AlarmPlayer.h"
#include "sound/SoundHelperProtocol.h"
#include "sound/SoundPlayer.h"

#include <QByteArray>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumetick {

// The program's sound: the player runs in a short-lived helper program
// (lumetick-sound, which links SDL and through it the sound server's client
// libraries), started for a play() or a prepare() and told to exit as soon as
// the sound is over, so that the program's own process never maps SDL or the
// sound server's libraries, and a driver that crashes or hangs takes only
// the helper with it. The helper's file is fixed when the program is built;
// nothing in the environment chooses it. It inherits the environment (the
// sound server's address, SDL's driver) and standard error.
//
// play() sends the helper its command and returns; the helper's answers are
// read from the event loop as they come (a socket notifier), and finished()
// is sent when it says the sound is over. Nothing waits or polls meanwhile:
// while a sound plays the program wakes for the helper's answer four times a
// second and for nothing else of the sound's. stop() tells the helper to stop
// and gives it a moment to do so; it is then killed if it has not. Every
// wait is bounded: a helper that says nothing for `answerTimeoutMs` (while a
// sound plays it says so four times a second) is killed, and so is one still
// playing `answerTimeoutMs` after the file's length (read from its WAV
// header, or the length the helper says it decoded, whichever is longer)
// has passed.
//
// After a sound the helper's input is closed, which tells it to exit; it is
// reaped from the event loop once it has, and killed if it has not within
// kEndTimeoutMs. The helper runs in a process group of its own, and the whole
// group is killed when the helper ends or is ended, so that nothing it
// started outlives its sound.
//
// A helper that cannot be started, ends before it answers, stops answering
// or answers what the program does not understand: silence, the problem
// says why, and standard error gets one line for each such cause in a run
// ("lumetick: no sound: ..."). Every later sound starts the helper anew. The
// player's own problems with a file ("lumetick: not playing ...") come back
// from the helper and are told here, once for each file and cause in the run,
// and so is a chosen output that was not there (once for each output).
//
// playAhead() sends a warm helper its play before the moment it is due, with
// that moment (`at`), once the helper has said that it takes one: the helper
// starts the sound on its open stream so that the first sample reaches the
// sound server then. The play() that the alarm makes at that moment takes
// the running play over, if it is of the same file on the same output and
// comes within kAheadEarlyMs before to kAheadLateMs after the moment (on the
// steady clock: a wall clock that jumped meanwhile does not match). Any
// other play(), a prepare() of another file or a release() ends that helper
// (its play unheard) and a play() then starts at once, as it does when the
// helper never said it takes a moment. A play sent ahead that no play()
// takes over by kAheadLateMs after its moment is ended.
//
// listDevices() runs the helper once more, with --devices, to ask the sound
// server for its outputs; it has kListTimeoutMs to answer, and is killed
// after that.
class ProcessSoundPlayer final : public AlarmPlayer {
    Q_OBJECT
public:
    static constexpr int kDefaultAnswerTimeoutMs = 10000;
    // How long a helper told to stop, or to exit, has before it is killed.
    static constexpr int kEndTimeoutMs = 1000;
    // How long the helper has to list the sound server's outputs.
    static constexpr int kListTimeoutMs = 5000;
    // The least time before its moment that a play is sent ahead: the helper
    // needs some to find its place on the stream.
    static constexpr qint64 kMinAheadMs = 400;
    // How far from the moment of a play sent ahead the play() that takes it
    // over may come.
    static constexpr qint64 kAheadEarlyMs = 250;
    static constexpr qint64 kAheadLateMs = 1000;

    explicit ProcessSoundPlayer(QString helperPath, int answerTimeoutMs = kDefaultAnswerTimeoutMs,
                                QObject* parent = nullptr);
    ~ProcessSoundPlayer() override;
    ProcessSoundPlayer(const ProcessSoundPlayer&) = delete;
    ProcessSoundPlayer& operator=(const ProcessSoundPlayer&) = delete;

    void play(const QString& path) override;
    void stop() override;
    bool isPlaying() const override { return playing_; }
    void setStreamName(const QString& name) override;
    void setOutput(const QString& device, int volumePercent) override;
    void listDevices() override;
    void prepare(const QString& path) override;
    void release() override;
    void playAhead(const QString& path, qint64 dueInMs) override;
    // True while a play sent ahead waits for the play() that takes it over.
    bool playSentAhead() const { return ahead_.has_value() && ahead_->playSent; }
    // Why the last sound was not heard, or empty when it was played or was
    // stopped.
    QString lastProblem() const { return lastProblem_; }

    // The running helper's process id, or -1 (from a prepare() or play() to
    // the end of the sound or the release()).
    pid_t helperPid() const { return pid_; }
    // True until every helper of this player has been reaped.
    bool helpersRunning() const { return pid_ > 0 || !ending_.empty(); }

    // The helper's file for the program in `programFolder`.
    static QString defaultHelperPath(const QString& programFolder);

    // Kills the process group of the helper that runs now, if any, without
    // waiting: for a program that is about to end without destroying its
    // player. Async-signal-safe.
    static void endEveryHelper();

private:
    // Starts the helper unless it runs; false with `why` set when it cannot.
    bool start(QString& why);
    // Closes the helper's input, which tells it to exit; it is reaped from
    // the event loop, and killed when it has not ended within kEndTimeoutMs.
    void end();
    // Kills the helper's process group (the helper and whatever it started)
    // and reaps it at once.
    void kill();
    bool send(const QByteArray& line);
    void readAnswers();
    void checkDeadlines();
    void reapEnded();
    // The sound is over for the program: tells it, last in every path.
    void finish(const QString& problem);
    void noSound(const char* cause, const QString& why);
    // Tells a running helper where the sounds play and how loud; false when
    // it could not be told.
    bool sendOutput();
    void devicesAnswered();
    // An answer of the helper while a play sent ahead waits (or its `at` is
    // not yet answered); false when the helper was ended.
    bool aheadAnswer(const QByteArray& line);
    // Whether play() of `path` now takes over the play sent ahead.
    bool takesOverAhead(const QString& path) const;
    // Says once for each output that a chosen output was not there.
    void tellFallback(const QByteArray& line);

    struct Ending {
        pid_t pid;
        qint64 killAtMs;
    };

    QString helperPath_;
    int answerTimeoutMs_;
    pid_t pid_ = -1;
    int fd_ = -1;
    soundhelper::LineBuffer input_;
    QString streamName_;
    QString device_;
    int volume_ = 100;
    QSet<QString> toldFallbacks_;
    // The helper that lists the outputs, while it runs.
    QProcess* lister_ = nullptr;
    QString preparedPath_;
    QString lastProblem_;
    QSet<QByteArray> toldCauses_;
    SoundProblemLog problemLog_;

    // The sound being played.
    bool playing_ = false;
    QString playingPath_;
    qint64 begunAtMs_ = 0;
    qint64 lastHeardMs_ = 0;
    std::optional<qint64> lengthMs_;
    std::optional<qint64> stopSentMs_;
    // The helper closed its output before it answered; its status is read
    // once it has ended.
    std::optional<qint64> outputClosedAtMs_;
    std::unique_ptr<QSocketNotifier> answers_;
    QTimer deadline_;
    // The play sent ahead (or about to be, once the helper answers its
    // `at`), with the moment and what it was sent with.
    struct Ahead {
        QString path;
        qint64 epochMs;
        qint64 dueSteadyMs;
        QString streamName;
        QString device;
        int volume;
        bool playSent = false;
        std::optional<qint64> lengthMs;
    };
    std::optional<Ahead> ahead_;
    QTimer aheadGuard_;
    // Helpers told to exit and not yet reaped.
    std::vector<Ending> ending_;
    QTimer reaper_;
};

} // namespace lumetick
