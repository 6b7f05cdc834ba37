// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/OnAir.h"

#include "model/Reminder.h"
#include "system/Clock.h"
#include "system/HamlibPtt.h"
#include "system/Say.h"
#include "system/WsjtxListener.h"

namespace lumetick {

OnAir::OnAir(const Clock& clock, TimerFactory& timers, Reminder& reminder, QObject* parent)
    : QObject(parent), clock_(clock), reminder_(reminder), timer_(timers.create(1000)), factory_(&OnAir::realSource),
      rule_(qint64(TransmitSettings::kDefaultIdleSeconds) * 1000) {
    timer_->setHandler([this] { check(); });
    timer_->setWakeHint([this](qint64 now) {
        const auto due = rule_.stopDueMs(reminder_.isRunning());
        return due ? *due : now + 24LL * 3600 * 1000;
    });
    connect(&reminder_, &Reminder::stateChanged, this, &OnAir::reminderChanged);
}

OnAir::~OnAir() {
    timer_.reset();
    source_.reset();
}

std::unique_ptr<TransmitSource> OnAir::realSource(const TransmitSettings& s) {
    if (s.source == TransmitSettings::Source::Wsjtx)
        return std::make_unique<WsjtxListener>(s);
    return std::make_unique<HamlibPtt>(s);
}

qint64 OnAir::nowMs() const { return clock_.now().toMSecsSinceEpoch(); }

void OnAir::restore(const std::optional<TransmitSettings>& stored) {
    kept_ = stored.has_value();
    if (stored)
        apply(*stored);
}

void OnAir::apply(const TransmitSettings& s) {
    if (s != settings_)
        kept_ = true;
    if (s == settings_ && (source_ != nullptr) == s.enabled)
        return;
    settings_ = s;
    restartSource();
}

void OnAir::restartSource() {
    source_.reset();
    rule_ = OnAirRule(qint64(settings_.idleSeconds) * 1000);
    if (settings_.enabled) {
        source_ = factory_(settings_);
        connect(source_.get(), &TransmitSource::transmitting, this, &OnAir::sourceTransmitting);
        connect(source_.get(), &TransmitSource::statusChanged, this, &OnAir::sourceStatus);
        status_ = shownText(transmitSourceName(settings_) + QStringLiteral(": connecting"), kStatusLimit);
    } else {
        status_.clear();
    }
    emit statusChanged(status_);
    refreshTimer();
}

void OnAir::sourceTransmitting(bool on) {
    act(rule_.transmitting(on, nowMs(), reminder_.isRunning()));
    refreshTimer();
}

// Each change is said on standard error as well: the operator who wonders
// why the reminder did not start finds it there. A source that answers says
// what it hears, which a peer can change at will, so those lines share one
// cause; each kind of trouble is a cause of its own.
void OnAir::sourceStatus(const QString& text, bool answering) {
    rule_.answering(answering, nowMs());
    const QString shown = shownText(text, kStatusLimit);
    if (shown != status_) {
        status_ = shown;
        say(answering ? QStringLiteral("transmit source answers") : QStringLiteral("transmit source: ") + shown, text);
        emit statusChanged(status_);
    }
    refreshTimer();
}

void OnAir::reminderChanged() {
    if (!acting_)
        rule_.reminderChanged(reminder_.isRunning(), nowMs());
    refreshTimer();
}

void OnAir::check() {
    act(rule_.check(nowMs(), reminder_.isRunning()));
    refreshTimer();
}

void OnAir::act(OnAirRule::Action action) {
    if (action == OnAirRule::Action::None)
        return;
    acting_ = true;
    // The same command as F5: it starts a stopped reminder, stops a running one.
    reminder_.toggle();
    acting_ = false;
    if (action == OnAirRule::Action::StopReminder)
        emit contactEnded(status_);
}

void OnAir::refreshTimer() {
    timer_->setEnabled(rule_.stopDueMs(reminder_.isRunning()).has_value());
    timer_->wakeHintChanged();
}

} // namespace lumetick
