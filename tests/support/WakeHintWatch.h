// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checks the wake hints against the program's real handlers. The virtual
// timers fire every tick; this watch asks each timer's hint when the real
// timer would (when it is armed, before and after each tick's handler unless
// the next tick already fell due, when its owner says the hint changed, and
// after the clock was set), and every tick that comes before the hinted
// moment, one the real timer sleeps through, must change nothing anyone can
// see: no title text, no reminder state, count or cycle start, no timer
// started or stopped, no sound, and no signal of the model, the reminder, the
// announcement or the UTC clock (a countdown counts only with a text other
// than the title's).

#include "model/ClockModel.h"
#include "support/ManualClock.h"
#include "support/VirtualScheduler.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumetick::test {

class WakeHintWatch final : public TickWatch {
public:
    explicit WakeHintWatch(VirtualScheduler& scheduler)
        : scheduler_(scheduler), clock_(scheduler.clock()), jumpsSeen_(clock_.jumps()) {}

    // Watches this model from now on; `soundsPlayed` counts the sounds heard.
    void bind(ClockModel& model, std::function<std::size_t()> soundsPlayed) {
        model_ = &model;
        sounds_ = std::move(soundsPlayed);
        hinted_.clear();
        auto count = [this] { ++signals_; };
        QObject::connect(&model, &ClockModel::alarm, &model, count);
        QObject::connect(&model, &ClockModel::reminderMinutesLeftChanged, &model, count);
        QObject::connect(&model, &ClockModel::alarmSoundFailed, &model, count);
        QObject::connect(&model, &ClockModel::titleChanged, &model, count);
        QObject::connect(&model, &ClockModel::localTimeChanged, &model, count);
        QObject::connect(&model.reminder(), &Reminder::stateChanged, &model, count);
        QObject::connect(&model.reminder(), &Reminder::alarmDue, &model, count);
        QObject::connect(&model.reminder(), &Reminder::countdownChanged, &model, [this](const QString& text) {
            if (text != titleAtTick_)
                ++signals_;
        });
        QObject::connect(&model.announcement(), &Announcement::announcementDue, &model, count);
        QObject::connect(&model.announcement(), &Announcement::silentAlarmDue, &model, count);
        QObject::connect(&model.zone(), &ZoneClock::utcTextChanged, &model, count);
        QObject::connect(&model.zone(), &ZoneClock::zoneChanged, &model, count);
        QObject::connect(&model.zone(), &ZoneClock::followSystemZoneChanged, &model, count);
    }

    // The ticks a real timer would have slept through that did change
    // something, one line each.
    std::vector<std::string> violations;
    // How many ticks came before their hinted moment, by timer name.
    std::map<std::string, int> skippable;

    void armed(VirtualTimer& t) override { ask(t); }
    void hintChanged(VirtualTimer& t) override {
        if (t.dueMs() > nowMs())
            ask(t);
    }
    void beforeTick(VirtualTimer& t) override {
        if (clock_.jumps() != jumpsSeen_) {
            // The real timers are all armed again when the clock is set.
            jumpsSeen_ = clock_.jumps();
            hinted_.clear();
            for (VirtualTimer* timer : scheduler_.timers())
                if (timer->isEnabled())
                    ask(*timer);
        }
        const auto it = hinted_.find(&t);
        const bool skippable = it != hinted_.end() && nowMs() < it->second;
        ticks_.push_back({&t, skippable, nowMs(), skippable ? it->second : 0, snapshot()});
        ask(t);
    }
    void afterTick(VirtualTimer& t) override {
        const Tick tick = ticks_.back();
        ticks_.pop_back();
        if (tick.skippable) {
            ++skippable[name(t)];
            const State after = snapshot();
            if (!(after == tick.before))
                violations.push_back(describe(t, tick, after));
        }
        if (t.isEnabled() && t.dueMs() > nowMs())
            ask(t);
    }

private:
    struct State {
        QString title;
        Reminder::State reminderState = Reminder::State::Stopped;
        QDateTime reminderStart;
        qint64 elapsed = 0;
        std::array<bool, 5> enabled{};
        std::size_t sounds = 0;
        int signalCount = 0;
        bool operator==(const State&) const = default;
    };
    struct Tick {
        const Timer* timer;
        bool skippable;
        qint64 at;
        qint64 hint;
        State before;
    };

    qint64 nowMs() const { return clock_.now().toMSecsSinceEpoch(); }
    void ask(VirtualTimer& t) { hinted_[&t] = t.wakeHintAt(nowMs()); }

    State snapshot() {
        State s;
        if (model_ == nullptr)
            return s;
        s.title = model_->titleText();
        titleAtTick_ = s.title;
        Reminder& r = model_->reminder();
        s.reminderState = r.state();
        s.reminderStart = r.startTime();
        s.elapsed = r.minutesElapsed();
        s.enabled = {model_->mainTimer().isEnabled(), r.timer().isEnabled(),
                     model_->announcement().soundTimer().isEnabled(), model_->announcement().silentTimer().isEnabled(),
                     model_->zone().timer().isEnabled()};
        s.sounds = sounds_ ? sounds_() : 0;
        s.signalCount = signals_;
        return s;
    }

    std::string name(const Timer& t) const {
        if (model_ != nullptr) {
            if (&t == &model_->reminder().timer())
                return "tmrID";
            if (&t == &model_->announcement().soundTimer())
                return "tmrWWV";
            if (&t == &model_->announcement().silentTimer())
                return "tmrSilent";
            if (&t == &model_->mainTimer())
                return "Timer1";
            if (&t == &model_->zone().timer())
                return "zone timer";
        }
        return "a timer";
    }

    std::string describe(const Timer& t, const Tick& tick, const State& after) const {
        auto at = [](qint64 ms) {
            return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
        };
        std::string what;
        if (after.title != tick.before.title)
            what += " title '" + tick.before.title.toStdString() + "' -> '" + after.title.toStdString() + "'";
        if (after.reminderState != tick.before.reminderState || after.reminderStart != tick.before.reminderStart)
            what += " reminder state or start";
        if (after.elapsed != tick.before.elapsed)
            what += " minute count " + std::to_string(tick.before.elapsed) + " -> " + std::to_string(after.elapsed);
        if (after.enabled != tick.before.enabled)
            what += " timers started or stopped";
        if (after.sounds != tick.before.sounds)
            what += " sound";
        if (after.signalCount != tick.before.signalCount)
            what += " signals";
        return name(t) + " at " + at(tick.at) + " (hinted " + at(tick.hint) + "):" + what;
    }

    VirtualScheduler& scheduler_;
    ManualClock& clock_;
    int jumpsSeen_;
    ClockModel* model_ = nullptr;
    std::function<std::size_t()> sounds_;
    std::map<VirtualTimer*, qint64> hinted_;
    std::vector<Tick> ticks_;
    QString titleAtTick_;
    int signals_ = 0;
};

} // namespace lumetick::test
