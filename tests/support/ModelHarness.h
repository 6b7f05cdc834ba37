// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A harness for the model alone, with no window: a manual clock, virtual
// timers, settings held in memory, the clock's synchronisation as a test
// sets it, and a sound player that keeps the real one's rules. Everything
// the model sends is recorded with the time on the virtual clock.

#include "model/ClockModel.h"
#include "model/SettingsRecord.h"
#include "support/ManualClock.h"
#include "support/StandInClockSync.h"
#include "support/VirtualScheduler.h"
#include "support/WakeHintWatch.h"
#include "system/AlarmPlayer.h"
#include "system/SettingsStore.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumetick::test {

// Settings kept in memory, one map per application and section; every write
// is kept in order, as the save point sent it.
class MemorySettingsStore final : public SettingsStore {
public:
    QMap<QString, QString> readSettings(const QString& app, const QString& section) override {
        return values.value(app + QLatin1Char('/') + section);
    }
    bool writeSettings(const QString& app, const QString& section,
                       const QList<std::pair<QString, QString>>& v) override {
        writes.push_back(v);
        if (failWrites)
            return false;
        QMap<QString, QString>& stored = values[app + QLatin1Char('/') + section];
        for (const auto& [key, text] : v)
            stored.insert(key, text);
        return true;
    }
    bool holdsSettings(const QString& app) override {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().startsWith(app + QLatin1Char('/')))
                return true;
        return false;
    }
    std::optional<SettingsProblem> lastWriteProblem() const override {
        if (!failWrites)
            return std::nullopt;
        return SettingsProblem{QStringLiteral("memory"), QStringLiteral("the test refuses writes")};
    }

    QMap<QString, QMap<QString, QString>> values;
    std::vector<QList<std::pair<QString, QString>>> writes;
    bool failWrites = false;
};

// A sound player with the real one's rules: play() starts a sound and returns
// at once, and finished() always comes later from the event loop (here the
// scheduler's), `lengthMs` after the play, or at once after it with
// `problem` when the sound cannot be played; stop() ends the sound, its
// finished() following from the loop as well. A play while one plays is a
// fault of the caller, noted. Each sound is recorded.
class StandInAlarmPlayer final : public AlarmPlayer {
public:
    struct Sound {
        QString path;
        QDateTime at;
        QString stream;
        QDateTime endedAt;
        bool stopped = false;
    };

    StandInAlarmPlayer(ManualClock& clock, VirtualScheduler& scheduler) : clock_(clock), scheduler_(scheduler) {}
    ~StandInAlarmPlayer() override {
        if (end_)
            scheduler_.cancel(end_);
    }

    void play(const QString& path) override {
        if (playing_) {
            ADD_FAILURE() << "play() while a sound plays";
            return;
        }
        playing_ = true;
        sounds.push_back({path, clock_.now(), stream_, {}, false});
        end_ = scheduler_.at(scheduler_.nowMs() + (problem.isEmpty() ? lengthMs : 0), [this] { end(problem); });
    }
    void stop() override {
        if (!playing_ || stopping_)
            return;
        stopping_ = true;
        sounds.back().stopped = true;
        scheduler_.cancel(end_);
        end_ = scheduler_.at(scheduler_.nowMs(), [this] { end(QString()); });
    }
    bool isPlaying() const override { return playing_; }
    void setStreamName(const QString& name) override { stream_ = name; }
    void prepare(const QString& path) override { prepared.push_back(path); }

    qint64 lengthMs = 2000;
    QString problem;
    std::vector<Sound> sounds;
    std::vector<QString> prepared;

private:
    void end(const QString& why) {
        end_ = 0;
        playing_ = false;
        stopping_ = false;
        sounds.back().endedAt = clock_.now();
        emit finished(why);
    }

    ManualClock& clock_;
    VirtualScheduler& scheduler_;
    QString stream_;
    bool playing_ = false;
    bool stopping_ = false;
    int end_ = 0;
};

// What the model sent, each with the time of the virtual clock.
struct TitlesSent {
    QDateTime at;
    QString normal;
    QString minimized;
    // Sent while a sound played.
    bool sounding;
};
struct AlarmSent {
    QDateTime at;
    AlarmEvent event;
};
struct MinutesSent {
    QDateTime at;
    std::optional<int> minutes;
};

class ModelHarness {
public:
    explicit ModelHarness(const QDateTime& start)
        : clock(start), scheduler(clock), sound(clock, scheduler), hintWatch(scheduler),
          model(clock, scheduler, sound, settings, &clockSync) {
        QObject::connect(&model, &ClockModel::titleChanged, &model, [this](const QString& n, const QString& m) {
            titles.push_back({clock.now(), n, m, model.sounding()});
        });
        QObject::connect(&model, &ClockModel::alarm, &model,
                         [this](const AlarmEvent& e) { alarms.push_back({clock.now(), e}); });
        QObject::connect(&model, &ClockModel::reminderMinutesLeftChanged, &model,
                         [this](std::optional<int> m) { minutesLeft.push_back({clock.now(), m}); });
        QObject::connect(&model, &ClockModel::localTimeChanged, &model,
                         [this](const QString& t) { localTimes.push_back({clock.now(), t}); });
        hintWatch.bind(model, [this] { return sound.sounds.size(); });
        scheduler.setWatch(&hintWatch);
    }
    ~ModelHarness() {
        scheduler.setWatch(nullptr);
        for (const std::string& v : hintWatch.violations)
            ADD_FAILURE() << "a tick before its wake hint acted: " << v;
    }

    // The start-up of the program as far as the model goes: the title text
    // of a start, the settings read, the clock started.
    void start() {
        model.setTitleText(QStringLiteral("Lumetick"));
        model.loadSettings();
        model.fillInDefaultSounds();
        model.startClock();
    }
    void runFor(qint64 ms) { scheduler.runFor(ms); }
    void runUntil(const QTime& t) { scheduler.runUntil(QDateTime(clock.now().date(), t)); }
    // The last titles sent at or before `t`.
    std::optional<TitlesSent> titlesAt(const QDateTime& t) const {
        std::optional<TitlesSent> last;
        for (const TitlesSent& s : titles)
            if (s.at <= t)
                last = s;
        return last;
    }

    ManualClock clock;
    VirtualScheduler scheduler;
    MemorySettingsStore settings;
    StandInClockSync clockSync;
    StandInAlarmPlayer sound;
    WakeHintWatch hintWatch;
    ClockModel model;

    std::vector<TitlesSent> titles;
    std::vector<AlarmSent> alarms;
    std::vector<MinutesSent> minutesLeft;
    std::vector<std::pair<QDateTime, QString>> localTimes;
};

} // namespace lumetick::test
