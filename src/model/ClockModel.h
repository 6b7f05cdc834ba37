// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AlarmEvent.h"
#include "model/Announcement.h"
#include "model/Appearance.h"
#include "model/OnAir.h"
#include "model/Options.h"
#include "model/Reminder.h"
#include "model/ZoneClock.h"
#include "sound/SoundOutput.h"
#include "system/ClockSync.h"
#include "system/SettingsStore.h"
#include "system/Timer.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumetick {

class AlarmPlayer;
class Clock;
class ClockSyncWatch;
struct SettingsRecord;
struct WindowSettings;

// The program's state and its clockwork, free of any window: the options,
// the station ID reminder, the hourly announcement, the UTC clock, the two
// alarm sounds, the title text, the clock's synchronisation state and the
// stored settings with their two save points. The main timer (Timer1,
// 500 ms) reads the local time, arms the announcement in its second and
// sends the titles of the moment. What the windows show comes as facts:
// the titles for either window state, each alarm as an AlarmEvent, the
// reminder's minutes left.
//
// An alarm's sound plays beside the clock: while the model is sounding, the
// alarm timers (tmrID, tmrWWV, tmrSilent) are held (a tick that falls due
// fires once afterwards), the alarm's caption is the window's title whatever
// state the window is in, and the window holds the user's commands; the
// main tick and the zone timer go on, so the clocks show the true time.
//
// Timers are made in a fixed order (Timer1, tmrID, tmrWWV, tmrSilent, the
// zone timer, transmit detection's idle check) because timers that fall due together fire in the order they
// were made: the main tick's title comes before the zone timer's new UTC text.
class ClockModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultSound = "default.wav";

    // `clockSync` may be null: the clock's synchronisation is then never
    // read (clockSyncRead is not sent).
    ClockModel(const Clock& clock, TimerFactory& timers, AlarmPlayer& sound, SettingsStore& settings,
               ClockSync* clockSync = nullptr, QObject* parent = nullptr);
    ~ClockModel() override;

    // Starts the main tick (the window that shows the clock is there) and
    // reads the clock's synchronisation state for the first time.
    void startClock();
    // The program is ending (its close sequence runs): a sound that plays
    // stops at once and nothing of its alarm follows (no flash on the way
    // out), and no alarm sound starts any more. A timer that falls due
    // before the event loop has ended would otherwise play one whole, with
    // nothing left to stop it.
    void endSounds();

    const Clock& clock() const { return clock_; }
    Options& options() { return options_; }
    const Options& options() const { return options_; }
    Appearance& appearance() { return appearance_; }
    const Appearance& appearance() const { return appearance_; }
    Reminder& reminder() { return *reminder_; }
    Announcement& announcement() { return *announcement_; }
    ZoneClock& zone() { return *zone_; }
    OnAir& onAir() { return *onAir_; }
    const OnAir& onAir() const { return *onAir_; }
    const ZoneClock& zone() const { return *zone_; }
    Timer& mainTimer() { return *mainTimer_; }

    // The title shown while the window is not minimized: "Lumetick", the
    // countdown, or the alarm's name after a silent alarm.
    QString titleText() const { return titleText_; }
    void setTitleText(const QString& text);
    // The window's title for a window state: the alarm's caption while its
    // sound plays, else the UTC clock and " Zulu" while minimized, the title
    // text otherwise, followed by what transmit detection hears while it is
    // on. The same pair titleChanged sends.
    QString windowTitle(bool minimized) const;
    // Sends the titles of now (titleChanged). The window asks at every
    // change of its size or state, so that the title of its new state shows
    // at once.
    void showTitles() { sendTitles(); }

    // The station ID reminder's countdown: the minutes left in its cycle as
    // the countdown shows them (10 to 1), read from the clock now, so that a
    // reminder just started already counts from its start; nothing while it
    // is stopped.
    std::optional<int> reminderMinutesLeft() const;

    // ---- option commands (the Options menu and the tray) ----
    // Each sets its option; the announcement sound's also starts or stops
    // tmrWWV. applySettings and restoreDefaults set the options alone.
    void setSilentAlarm(bool on);
    void setReminderSound(bool on);
    void setAnnouncementSound(bool on);
    void setNotify(bool on);
    void setAlwaysOnTop(bool on);
    void setTrayIcon(bool on);
    // Settings > Restore Defaults: the look, the options and the alarm
    // sounds of a first start. No option command runs (tmrWWV is neither
    // started nor stopped) and nothing is written: the next save points
    // write these values.
    void restoreDefaults();

    // ---- stored settings ----
    // The settings the model holds, as stored; the window's place and view
    // (PositionTop, PositionLeft, mnuItemLargeClock) are not the model's and
    // stay empty.
    SettingsRecord settings() const;
    // The same, with the main window's part.
    SettingsRecord settings(const WindowSettings& window) const;
    // Takes the record's values (the window's are ignored). The options'
    // marks only: no option command runs.
    void applySettings(const SettingsRecord& r);
    // Reads the stored settings over the ones held now and applies them;
    // answers the whole record, with the window's place and view, for the
    // window to take. Notes whether anything was stored (firstStart).
    SettingsRecord loadSettings();
    // Nothing was stored when loadSettings read the settings.
    bool firstStart() const { return firstStart_; }
    // The save points: the alarm files (with the alarms' output and
    // volumes), and the main settings with the window's place and view as
    // `window` holds them. False when they could not be saved.
    bool saveAlarmFiles();
    bool saveMainSettings(const WindowSettings& window);
    // Both, in one write of the store (a large file is read and written
    // once): the cause of trouble, when they did not save.
    std::optional<SettingsProblem> saveAll(const WindowSettings& window);
    // Why the last save did not take effect.
    std::optional<SettingsProblem> lastSaveProblem() const { return settings_.lastWriteProblem(); }

    // The clock's synchronisation state as last read.
    std::optional<ClockSyncStatus> clockSyncStatus() const;

    // True from the start of a sound (an alarm's or a test of one) to its
    // end: see the class comment.
    bool sounding() const { return sounding_; }

    // The alarm sounds' paths as chosen (relative paths are resolved against
    // the program's folder); empty until start-up fills in the default.
    QString reminderSoundFile() const { return reminderSoundFile_; }
    QString announcementSoundFile() const { return announcementSoundFile_; }
    void setReminderSoundFile(const QString& path) { reminderSoundFile_ = path; }
    void setAnnouncementSoundFile(const QString& path) { announcementSoundFile_ = path; }
    QString alarmSoundFile(AlarmKind kind) const;
    void setAlarmSoundFile(AlarmKind kind, const QString& path);
    // Empty paths become the default sound.
    void fillInDefaultSounds();
    // Where the alarms play and how loud: every sound of an alarm, its
    // warm-up and its test take them from here.
    const SoundOutput& soundOutput() const { return soundOutput_; }
    void setSoundOutput(const SoundOutput& output) { soundOutput_ = output; }
    void setAlarmDevice(const QString& device) { soundOutput_.device = device; }
    void setAlarmVolume(AlarmKind kind, int percent);
    int alarmVolume(AlarmKind kind) const;
    // Plays an alarm's sound as a test, on the alarms' output at its volume;
    // nothing while a sound plays.
    void testAlarmSound(AlarmKind kind);

    // The local clock text of now.
    QString localTimeText() const;
    // Shows the local time now, between main ticks.
    void refreshLocalTime();

signals:
    void localTimeChanged(const QString& text);
    // The window's title now: `normal` while it is not minimized,
    // `minimized` while it is (both the alarm's caption while its sound
    // plays). Sent at every main tick, at the start and end of an alarm's
    // sound and when what transmit detection hears changes; the window
    // shows the one of its state, and the other at a change of state.
    void titleChanged(const QString& normal, const QString& minimized);
    // A sound began (true) or ended (false). At the end, whatever the alarm
    // does after its sound has been done, and the held timers fire next.
    void soundingChanged(bool sounding);
    // An alarm is carried out: when it falls due (before its sound;
    // `attention` set) and, for an alarm whose sound played and with the
    // silent alarm on, once more after the sound, to flash.
    void alarm(const lumetick::AlarmEvent& event);
    // The alarm's sound could not be played, and why (the file and the
    // reason), right after it was tried.
    void alarmSoundFailed(lumetick::AlarmKind kind, const QString& file, const QString& why);
    // The reminder's minutes left changed (nothing: it stopped).
    void reminderMinutesLeftChanged(std::optional<int> minutes);
    // The clock's synchronisation state, after each read.
    void clockSyncRead(const lumetick::ClockSyncStatus& status);

private:
    void mainTick();
    // Sends titleChanged with the titles of now.
    void sendTitles();
    // Sends an alarm's event: `flash` and `notify` as decided, the moment now.
    void sendAlarm(AlarmKind kind, bool attention, bool flash, bool notify);
    void sendMinutesLeft();
    void reminderAlarm();
    void announcementAlarm();
    // Plays `path` as `stream`, showing `caption` meanwhile (none: the title
    // is left as it is), and runs `after` with the player's problem at the
    // end, unless the program ends first.
    void startSound(AlarmKind kind, const char* stream, const QString& path, const QString& caption,
                    std::function<void(const QString& problem)> after);
    void soundFinished(const QString& problem);
    void holdAlarmTimers(bool held);
    // A sound that could not be played is told at once.
    void tellSoundProblem(AlarmKind kind, const QString& path, const QString& problem);
    // Warms the sound player up for the alarm sound due in the next moment,
    // and lets a warm-up go when none is.
    void warmUpSound();
    // A play used (or dropped) the player's warm-up.
    void warmUpUsed() {
        warmPath_.reset();
        aheadAt_.reset();
    }
    // Sends the warmed-up sound's first play ahead, due at `at` (`inMs` from
    // now), so that it is heard at its second's start rather than at the
    // alarm's tick.
    void sendPlayAhead(const QString& path, const QDateTime& at, qint64 inMs);
    // Before an alarm's play: a play sent ahead for another moment than now
    // (the clock jumped since) is let go, and the sound plays at once.
    void dropPlayAheadUnlessDue();

    const Clock& clock_;
    AlarmPlayer& sound_;
    SettingsStore& settings_;
    // The stored texts set aside at the read (SettingsRecord::setAside).
    QMap<QString, std::optional<QString>> setAside_;
    Options options_;
    Appearance appearance_;
    std::unique_ptr<Timer> mainTimer_;
    std::unique_ptr<Reminder> reminder_;
    std::unique_ptr<Announcement> announcement_;
    std::unique_ptr<ZoneClock> zone_;
    std::unique_ptr<OnAir> onAir_;
    std::unique_ptr<ClockSyncWatch> clockSync_;
    QString titleText_;
    QString reminderSoundFile_;
    QString announcementSoundFile_;
    SoundOutput soundOutput_;
    // The path the sound player is warmed up for, while it is.
    std::optional<QString> warmPath_;
    // The moment (of this model's clock) for which the first play was sent
    // ahead, while it was.
    std::optional<QDateTime> aheadAt_;
    bool soundsEnded_ = false;
    bool firstStart_ = false;
    std::optional<int> minutesLeft_;
    bool sounding_ = false;
    QString caption_;
    std::function<void(const QString&)> afterSound_;
};

} // namespace lumetick
