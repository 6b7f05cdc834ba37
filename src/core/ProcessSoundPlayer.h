// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SoundHelperProtocol.h"
#include "core/SoundPlayer.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <sys/types.h>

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
// play() waits for the helper's answer in slices of a few milliseconds and
// asks `keepPlaying` between them; when that answers false the helper is told
// to stop and given a moment to do so, and is then killed if it has not.
// Every wait is bounded: a helper that says nothing for `answerTimeoutMs`
// (while a sound plays it says so four times a second) is killed, and so is
// one still playing `answerTimeoutMs` after the file's length (read from its
// WAV header, or the length the helper says it decoded, whichever is
// longer) has passed.
//
// The helper runs in a process group of its own, and the whole group is
// killed when the helper ends or is ended, so that nothing it started
// outlives its sound.
//
// A helper that cannot be started, ends before it answers, stops answering
// or answers what the program does not understand: silence, lastProblem()
// says why, and standard error gets one line for each such cause in a run
// ("lumetick: no sound: ..."). Every later sound starts the helper anew. The
// player's own problems with a file ("lumetick: not playing ...") come back
// from the helper and are told here, once for each file and cause in the run.
class ProcessSoundPlayer final : public SoundPlayer {
public:
    static constexpr int kDefaultAnswerTimeoutMs = 10000;
    // How long a helper told to stop, or to exit, has before it is killed.
    static constexpr int kEndTimeoutMs = 1000;

    explicit ProcessSoundPlayer(QString helperPath, int answerTimeoutMs = kDefaultAnswerTimeoutMs);
    ~ProcessSoundPlayer() override;
    ProcessSoundPlayer(const ProcessSoundPlayer&) = delete;
    ProcessSoundPlayer& operator=(const ProcessSoundPlayer&) = delete;

    using SoundPlayer::play;
    void play(const QString& path, const std::function<bool()>& keepPlaying) override;
    void setStreamName(const QString& name) override;
    QString lastProblem() const override { return lastProblem_; }
    void prepare(const QString& path) override;
    void release() override;

    QString helperPath() const { return helperPath_; }
    // The running helper's process id, or -1 (from a prepare() to the end of
    // the play or the release()).
    pid_t helperPid() const { return pid_; }

    // The helper's file for the program in `programFolder`.
    static QString defaultHelperPath(const QString& programFolder);

    // Kills the process group of the helper that runs now, if any, without
    // waiting: for a program that is about to end without destroying its
    // player. Async-signal-safe.
    static void endEveryHelper();

private:
    // Starts the helper unless it runs; false with `why` set when it cannot.
    bool start(QString& why);
    // Closes the helper's input, which tells it to exit, and reaps it; kills
    // it when it has not ended within kEndTimeoutMs.
    void end();
    // Kills the helper's process group (the helper and whatever it started);
    // the helper must not have been reaped yet.
    void endGroup();
    void kill();
    bool send(const QByteArray& line);
    // The helper's status once it has ended (it is then reaped), or -1 while
    // it runs.
    QString endedWhy();
    void noSound(const char* cause, const QString& why);

    QString helperPath_;
    int answerTimeoutMs_;
    pid_t pid_ = -1;
    int fd_ = -1;
    soundhelper::LineBuffer input_;
    QString streamName_;
    QString preparedPath_;
    QString lastProblem_;
    QSet<QByteArray> toldCauses_;
    SoundProblemLog problemLog_;
};

} // namespace lumetick
