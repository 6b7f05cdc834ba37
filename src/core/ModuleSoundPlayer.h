// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SoundPlayer.h"

#include <QString>

#include <memory>

class QLibrary;

namespace lumetick {

// The program's sound: the player lives in a module of its own
// (lumetick-sound-sdl, which links SDL and through it the sound server's
// client libraries), loaded from one fixed file at the first moment a sound
// is needed, a play() or a prepare(), and let go again once the sound is
// over, so that a program between sounds has neither SDL nor its libraries
// mapped. The module's file is fixed when the program is built; nothing in
// the environment chooses it.
//
// A module that is missing, cannot be loaded, lacks its entry points, or was
// built for another version of the player's interface: silence, lastProblem()
// says why, and standard error gets one line the first time in a run
// ("lumetick: no sound: cannot load PATH: REASON"). Every later sound tries
// the module again.
class ModuleSoundPlayer final : public SoundPlayer {
public:
    explicit ModuleSoundPlayer(QString modulePath);
    ~ModuleSoundPlayer() override;
    ModuleSoundPlayer(const ModuleSoundPlayer&) = delete;
    ModuleSoundPlayer& operator=(const ModuleSoundPlayer&) = delete;

    using SoundPlayer::play;
    void play(const QString& path, const std::function<bool()>& keepPlaying) override;
    void setStreamName(const QString& name) override;
    QString lastProblem() const override { return lastProblem_; }
    void prepare(const QString& path) override;
    void release() override;

    QString modulePath() const { return modulePath_; }
    // True while the module is loaded (from a prepare() to the end of the
    // play or the release()).
    bool moduleLoaded() const { return player_ != nullptr; }

    // The module beside the program: its file under `programFolder`.
    static QString defaultModulePath(const QString& programFolder);

private:
    // Loads the module and makes its player; false with lastProblem_ set
    // when that fails.
    bool load();
    void unload();

    QString modulePath_;
    QString streamName_;
    QString lastProblem_;
    // Outlives every player the module makes: a file's problem is told once
    // in the run, however often the module is loaded again.
    SoundProblemLog problemLog_;
    std::unique_ptr<QLibrary> library_;
    std::unique_ptr<SoundPlayer> player_;
};

} // namespace lumetick
