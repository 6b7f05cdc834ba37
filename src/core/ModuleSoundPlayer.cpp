// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ModuleSoundPlayer.h"

#include "core/SoundModuleAbi.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <cstdio>
#include <utility>

namespace lumetick {

namespace {

// Told on standard error once in a run: the alarms' notifications say it
// every time.
void reportOnce(const QString& why) {
    static bool told = false;
    if (told)
        return;
    told = true;
    std::fprintf(stderr, "lumetick: no sound: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

ModuleSoundPlayer::ModuleSoundPlayer(QString modulePath) : modulePath_(std::move(modulePath)) {}

ModuleSoundPlayer::~ModuleSoundPlayer() { unload(); }

QString ModuleSoundPlayer::defaultModulePath(const QString& programFolder) {
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(LUMETICK_SOUND_MODULE));
}

bool ModuleSoundPlayer::load() {
    if (player_)
        return true;
    const auto fail = [this](const QString& why) {
        lastProblem_ = why;
        reportOnce(why);
        unload();
        return false;
    };
    library_ = std::make_unique<QLibrary>(modulePath_);
    // Every reference of the module and of the libraries it brings is bound
    // now, so that one that cannot be met shows here and not in the middle
    // of a sound.
    library_->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library_->load())
        return fail(QStringLiteral("cannot load %1: %2").arg(modulePath_, library_->errorString()));
    const auto abi = reinterpret_cast<SoundModuleAbiFunction>(library_->resolve(kSoundModuleAbiSymbol));
    const auto create = reinterpret_cast<SoundModuleFactoryFunction>(library_->resolve(kSoundModuleFactorySymbol));
    if (abi == nullptr || create == nullptr)
        return fail(
            QStringLiteral("%1 is not a sound module of this program: it lacks %2")
                .arg(modulePath_, QLatin1String(abi == nullptr ? kSoundModuleAbiSymbol : kSoundModuleFactorySymbol)));
    if (const int version = abi(); version != kSoundModuleAbi)
        return fail(QStringLiteral("%1 is built for version %2 of the sound interface, not %3")
                        .arg(modulePath_)
                        .arg(version)
                        .arg(kSoundModuleAbi));
    player_.reset(create());
    if (!player_)
        return fail(QStringLiteral("%1 made no player").arg(modulePath_));
    player_->setStreamName(streamName_);
    player_->setProblemLog(problemLog_);
    return true;
}

// The player goes first: its code lives in the module.
void ModuleSoundPlayer::unload() {
    player_.reset();
    if (library_) {
        if (library_->isLoaded())
            library_->unload();
        library_.reset();
    }
}

void ModuleSoundPlayer::play(const QString& path, const std::function<bool()>& keepPlaying) {
    lastProblem_.clear();
    if (!load())
        return;
    player_->play(path, keepPlaying);
    // A copy of the characters: a text the module made from a literal points
    // into the module's own memory, which goes with it.
    const QString why = player_->lastProblem();
    lastProblem_ = QString(why.unicode(), why.size());
    unload();
}

void ModuleSoundPlayer::setStreamName(const QString& name) {
    streamName_ = name;
    if (player_)
        player_->setStreamName(name);
}

void ModuleSoundPlayer::prepare(const QString& path) {
    const QString problemBefore = lastProblem_;
    if (!load()) {
        // A warm-up is no sound: what the last play() said stays.
        lastProblem_ = problemBefore;
        return;
    }
    player_->prepare(path);
}

void ModuleSoundPlayer::release() {
    if (player_)
        player_->release();
    unload();
}

} // namespace lumetick
