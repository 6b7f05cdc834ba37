// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OnAirRule.h"
#include "system/Timer.h"
#include "system/TransmitSettings.h"
#include "system/TransmitSource.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumetick {

class Clock;
class Reminder;

// Transmit detection: while it is on, the station ID reminder follows the
// transmitter. A transmission that begins starts a stopped reminder, and
// the idle time without one stops it, in both cases exactly as F5 does
// (Reminder::toggle); the stop is told as the end of a contact. The source
// is made from the settings, anew at each change of them, and tells what it
// is doing: that text (or nothing while detection is off) is the status the
// title, the tray and the notifications show.
//
// The idle check is a timer of its own that sleeps until the stop is due,
// enabled only while one is ahead, so a program with detection off has no
// more timers awake than before.
class OnAir : public QObject {
    Q_OBJECT
public:
    using SourceFactory = std::function<std::unique_ptr<TransmitSource>(const TransmitSettings&)>;

    OnAir(const Clock& clock, TimerFactory& timers, Reminder& reminder, QObject* parent = nullptr);
    ~OnAir() override;

    // Hamlib's and the UDP listener by default.
    void setSourceFactory(SourceFactory factory) { factory_ = std::move(factory); }
    static std::unique_ptr<TransmitSource> realSource(const TransmitSettings& s);

    const TransmitSettings& settings() const { return settings_; }
    // Takes new settings; the source is made again when they changed.
    // Settings that differ from those held are kept from then on.
    void apply(const TransmitSettings& s);
    // The stored settings at start-up, or nothing stored.
    void restore(const std::optional<TransmitSettings>& stored);
    // Whether the settings are to be saved: they were stored, or the
    // operator changed them. Until then a save leaves the file as it was.
    bool settingsKept() const { return kept_; }

    // What the source says, or nothing while detection is off: one line of
    // at most kStatusLimit characters, whatever a peer sends.
    QString status() const { return status_; }
    static constexpr int kStatusLimit = 80;
    bool transmitting() const { return rule_.isTransmitting(); }
    Timer& timer() { return *timer_; }

signals:
    void statusChanged(const QString& status);
    // No transmission for the idle time: the reminder was stopped.
    void contactEnded(const QString& status);

private:
    void restartSource();
    void sourceTransmitting(bool on);
    void sourceStatus(const QString& text, bool answering);
    void reminderChanged();
    void check();
    void act(OnAirRule::Action action);
    void refreshTimer();
    qint64 nowMs() const;

    const Clock& clock_;
    Reminder& reminder_;
    std::unique_ptr<Timer> timer_;
    SourceFactory factory_;
    TransmitSettings settings_;
    OnAirRule rule_;
    std::unique_ptr<TransmitSource> source_;
    QString status_;
    bool acting_ = false;
    bool kept_ = false;
};

} // namespace lumetick
