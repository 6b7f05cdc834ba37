// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ClockModel.h"

#include "model/AlarmRules.h"
#include "model/LocalClockText.h"
#include "model/SettingsRecord.h"
#include "model/SoundWarmUp.h"
#include "system/AlarmPlayer.h"
#include "system/Clock.h"
#include "system/ClockSyncWatch.h"

#include <algorithm>
#include <utility>

namespace lumetick {

namespace {
constexpr char kTitle[] = "Lumetick";
constexpr char kReminderCaption[] = "Station ID Reminder";
constexpr char kAnnouncementCaption[] = "WWV Announcement";
// Alarms of one kind this close together are one alarm: its timer acting
// again in the same moment (the announcement's second). The desktop is
// told of it once.
constexpr qint64 kSameAlarmMs = 2000;
// The names under which the desktop's mixer lists the sounds.
constexpr char kReminderStream[] = "ID reminder";
constexpr char kAnnouncementStream[] = "Time-signal announcement";
constexpr char kTestStream[] = "Alarm sound test";
} // namespace

ClockModel::ClockModel(const Clock& clock, TimerFactory& timers, AlarmPlayer& sound, SettingsStore& settings,
                       ClockSync* clockSync, QObject* parent)
    : QObject(parent), clock_(clock), sound_(sound), settings_(settings), mainTimer_(timers.create(500)),
      reminder_(std::make_unique<Reminder>(clock, timers)),
      announcement_(std::make_unique<Announcement>(clock, timers)), zone_(std::make_unique<ZoneClock>(clock, timers)),
      onAir_(std::make_unique<OnAir>(clock, timers, *reminder_)) {
    mainTimer_->setHandler([this] { mainTick(); });
    // tmrID acts only when its count, its alarm minute or the title text
    // says so; Timer1 and the zone timer act on every tick.
    reminder_->timer().setWakeHint([this](qint64 nowMs) { return reminder_->nextActionMs(nowMs, titleText_); });
    connect(reminder_.get(), &Reminder::countdownChanged, this, &ClockModel::setTitleText);
    connect(reminder_.get(), &Reminder::stateChanged, this, &ClockModel::sendMinutesLeft);
    connect(reminder_.get(), &Reminder::countdownChanged, this, &ClockModel::sendMinutesLeft);
    connect(reminder_.get(), &Reminder::alarmDue, this, &ClockModel::reminderAlarm);
    connect(onAir_.get(), &OnAir::statusChanged, this, &ClockModel::sendTitles);
    connect(announcement_.get(), &Announcement::announcementDue, this, &ClockModel::announcementAlarm);
    // The silent announcement: no sound, the flash at once.
    connect(announcement_.get(), &Announcement::silentAlarmDue, this,
            [this] { sendAlarm(AlarmKind::Announcement, true, options_.silentAlarm(), options_.notify()); });
    connect(&sound_, &AlarmPlayer::finished, this, &ClockModel::soundFinished);
    if (clockSync != nullptr) {
        clockSync_ = std::make_unique<ClockSyncWatch>(clock, *clockSync);
        connect(clockSync_.get(), &ClockSyncWatch::statusRead, this, &ClockModel::clockSyncRead);
        // Each UTC clock update asks; the watch reads at most once a minute.
        connect(zone_.get(), &ZoneClock::utcTextChanged, clockSync_.get(), &ClockSyncWatch::refresh);
    }
}

void ClockModel::startClock() {
    mainTimer_->setEnabled(true);
    if (clockSync_)
        clockSync_->refresh();
}

std::optional<ClockSyncStatus> ClockModel::clockSyncStatus() const {
    if (!clockSync_)
        return std::nullopt;
    return clockSync_->status();
}

// Timers go first: a tick must never reach a half-destroyed model.
ClockModel::~ClockModel() {
    clockSync_.reset();
    onAir_.reset();
    mainTimer_.reset();
    zone_.reset();
    announcement_.reset();
    reminder_.reset();
}

void ClockModel::setTitleText(const QString& text) {
    if (text == titleText_)
        return;
    titleText_ = text;
    reminder_->timer().wakeHintChanged();
}

QString ClockModel::windowTitle(bool minimized) const {
    if (sounding_ && !caption_.isEmpty())
        return caption_;
    if (minimized)
        return zone_->utcText() + QStringLiteral(" Zulu");
    const QString onAir = onAir_->status();
    return onAir.isEmpty() ? titleText_ : titleText_ + QStringLiteral(" - ") + onAir;
}

void ClockModel::sendTitles() { emit titleChanged(windowTitle(false), windowTitle(true)); }

std::optional<int> ClockModel::reminderMinutesLeft() const {
    if (!reminder_->isRunning())
        return std::nullopt;
    return countdownMinutesLeft(minutesElapsed(reminder_->startTime(), clock_.now()));
}

void ClockModel::sendMinutesLeft() {
    const std::optional<int> left = reminderMinutesLeft();
    if (left == minutesLeft_)
        return;
    minutesLeft_ = left;
    emit reminderMinutesLeftChanged(left);
}

void ClockModel::sendAlarm(AlarmKind kind, bool attention, bool flash, bool notify) {
    AlarmEvent e;
    e.kind = kind;
    e.moment = clock_.now();
    e.localText = localClockText(e.moment.time());
    e.attention = attention;
    e.flash = flash;
    e.notify = notify;
    emit alarm(e);
}

// ---- option commands ----

void ClockModel::setSilentAlarm(bool on) { options_.setSilentAlarm(on); }
void ClockModel::setReminderSound(bool on) { options_.setReminderSound(on); }
void ClockModel::setNotify(bool on) { options_.setNotify(on); }
void ClockModel::setAlwaysOnTop(bool on) { options_.setAlwaysOnTop(on); }
void ClockModel::setTrayIcon(bool on) { options_.setTrayIcon(on); }

// The announcement's sound option also starts tmrWWV, which then stays on
// for the rest of the run, or stops it.
void ClockModel::setAnnouncementSound(bool on) {
    options_.setAnnouncementSound(on);
    announcement_->setSoundTimerEnabled(on);
}

void ClockModel::restoreDefaults() {
    reminderSoundFile_ = QString::fromLatin1(kDefaultSound);
    announcementSoundFile_ = QString::fromLatin1(kDefaultSound);
    appearance_.resetToDefaults();
    options_.resetToDefaults();
}

// ---- stored settings ----

SettingsRecord ClockModel::settings() const {
    SettingsRecord r;
    r.reminderSoundFile = reminderSoundFile_;
    r.announcementSoundFile = announcementSoundFile_;
    r.alarmOutput = soundOutput_;
    r.backColor = appearance_.color(Appearance::Part::Background);
    r.localTimeColor = appearance_.color(Appearance::Part::LocalTime);
    r.localLabelColor = appearance_.color(Appearance::Part::LocalLabel);
    r.utcTimeColor = appearance_.color(Appearance::Part::UtcTime);
    r.utcLabelColor = appearance_.color(Appearance::Part::UtcLabel);
    r.timeZone = zone_->timeZoneText();
    r.silentAlarm = options_.silentAlarm();
    r.reminderSound = options_.reminderSound();
    r.announcementSound = options_.announcementSound();
    r.notify = options_.notify();
    r.followSystemZone = zone_->followsSystemZone();
    r.alwaysOnTop = options_.alwaysOnTop();
    r.trayIcon = options_.trayIcon();
    if (onAir_->settingsKept())
        r.transmit = onAir_->settings();
    r.setAside = setAside_;
    return r;
}

void ClockModel::applySettings(const SettingsRecord& r) {
    reminderSoundFile_ = r.reminderSoundFile;
    announcementSoundFile_ = r.announcementSoundFile;
    soundOutput_ = r.alarmOutput;
    appearance_.setColor(Appearance::Part::Background, r.backColor);
    appearance_.setColor(Appearance::Part::LocalTime, r.localTimeColor);
    appearance_.setColor(Appearance::Part::LocalLabel, r.localLabelColor);
    appearance_.setColor(Appearance::Part::UtcTime, r.utcTimeColor);
    appearance_.setColor(Appearance::Part::UtcLabel, r.utcLabelColor);
    options_.setSilentAlarm(r.silentAlarm);
    options_.setReminderSound(r.reminderSound);
    options_.setAnnouncementSound(r.announcementSound);
    options_.setNotify(r.notify);
    options_.setAlwaysOnTop(r.alwaysOnTop);
    options_.setTrayIcon(r.trayIcon);
    zone_->setFollowSystemZone(r.followSystemZone);
    zone_->restore(r.timeZone);
    onAir_->restore(r.transmit);
}

SettingsRecord ClockModel::loadSettings() {
    SettingsRecord r = settings();
    firstStart_ = !settingsStored(settings_);
    readSettings(settings_, r);
    setAside_ = r.setAside;
    applySettings(r);
    return r;
}

bool ClockModel::saveAlarmFiles() { return writeAlarmFiles(settings_, settings()); }

SettingsRecord ClockModel::settings(const WindowSettings& window) const {
    SettingsRecord r = settings();
    r.positionTop = window.positionTop;
    r.positionLeft = window.positionLeft;
    r.largeClock = window.largeClock;
    return r;
}

bool ClockModel::saveMainSettings(const WindowSettings& window) {
    return writeMainSettings(settings_, settings(window));
}

std::optional<SettingsProblem> ClockModel::saveAll(const WindowSettings& window) {
    if (writeAllSettings(settings_, settings(window)))
        return std::nullopt;
    return settings_.lastWriteProblem();
}

QString ClockModel::alarmSoundFile(AlarmKind kind) const {
    return kind == AlarmKind::Reminder ? reminderSoundFile_ : announcementSoundFile_;
}

void ClockModel::setAlarmSoundFile(AlarmKind kind, const QString& path) {
    (kind == AlarmKind::Reminder ? reminderSoundFile_ : announcementSoundFile_) = path;
}

void ClockModel::fillInDefaultSounds() {
    if (reminderSoundFile_.isEmpty())
        reminderSoundFile_ = QString::fromLatin1(kDefaultSound);
    if (announcementSoundFile_.isEmpty())
        announcementSoundFile_ = QString::fromLatin1(kDefaultSound);
}

void ClockModel::setAlarmVolume(AlarmKind kind, int percent) {
    const int v = std::clamp(percent, 0, SoundOutput::kFullVolume);
    (kind == AlarmKind::Reminder ? soundOutput_.reminderVolume : soundOutput_.announcementVolume) = v;
}

int ClockModel::alarmVolume(AlarmKind kind) const {
    return kind == AlarmKind::Reminder ? soundOutput_.reminderPercent() : soundOutput_.announcementPercent();
}

void ClockModel::testAlarmSound(AlarmKind kind) {
    if (sounding_ || soundsEnded_)
        return;
    const QString path = kind == AlarmKind::Reminder ? reminderSoundFile_ : announcementSoundFile_;
    startSound(kind, kTestStream, path, QString(), [](const QString&) {});
}

void ClockModel::endSounds() {
    soundsEnded_ = true;
    afterSound_ = {};
    if (sounding_)
        sound_.stop();
}

void ClockModel::holdAlarmTimers(bool held) {
    // Released in the order they were made: ticks that fell due together
    // fire in that order, as always.
    reminder_->timer().setHeld(held);
    announcement_->soundTimer().setHeld(held);
    announcement_->silentTimer().setHeld(held);
}

void ClockModel::startSound(AlarmKind kind, const char* stream, const QString& path, const QString& caption,
                            std::function<void(const QString& problem)> after) {
    if (soundsEnded_) {
        after(QString());
        return;
    }
    sounding_ = true;
    caption_ = caption;
    afterSound_ = std::move(after);
    holdAlarmTimers(true);
    emit soundingChanged(true);
    if (!caption.isEmpty())
        emit titleChanged(caption, caption);
    sound_.setStreamName(QString::fromLatin1(stream));
    sound_.setOutput(soundOutput_.deviceName(), alarmVolume(kind));
    dropPlayAheadUnlessDue();
    sound_.play(path);
    warmUpUsed();
}

void ClockModel::soundFinished(const QString& problem) {
    if (!sounding_)
        return;
    sounding_ = false;
    caption_.clear();
    const std::function<void(const QString&)> after = std::exchange(afterSound_, {});
    if (soundsEnded_)
        return;
    if (after)
        after(problem);
    // The caption has gone: the titles of now, as the main tick sends them.
    sendTitles();
    holdAlarmTimers(false);
    emit soundingChanged(false);
}

// A sound stopped by a request to end the program is not a failure, and is
// not told: nothing of its alarm follows.
void ClockModel::tellSoundProblem(AlarmKind kind, const QString& path, const QString& problem) {
    if (!problem.isEmpty())
        emit alarmSoundFailed(kind, path, problem);
}

QString ClockModel::localTimeText() const { return localClockText(clock_.now().time()); }

void ClockModel::refreshLocalTime() { emit localTimeChanged(localTimeText()); }

// One reading of the clock gives the local clock text, the minute and the
// second, so that they always agree.
void ClockModel::mainTick() {
    const QTime now = clock_.now().time();
    emit localTimeChanged(localClockText(now));
    announcement_->check(now.minute(), now.second(), options_.announcementSound(), options_.silentAlarm());
    sendTitles();
    if (!reminder_->isRunning())
        titleText_ = QString::fromLatin1(kTitle);
    warmUpSound();
}

void ClockModel::warmUpSound() {
    // The player is busy with the sound; the next warm-up comes after it.
    if (sounding_)
        return;
    // Starting the sound helper and sending it the warm-up takes some
    // milliseconds: they go into the main tick of the second's later half,
    // which shows no new second, so that the tick that does is painted at
    // once. One of the two main ticks of every second falls there.
    const QDateTime now = clock_.now();
    if (now.time().msec() < 500)
        return;
    const std::optional<QDateTime> reminderStart =
        reminder_->isRunning() && options_.reminderSound() ? std::optional(reminder_->startTime()) : std::nullopt;
    const std::optional<SoundDueSoon> due = soundDueSoon(now, reminderStart, options_.announcementSound());
    if (!due) {
        if (warmPath_) {
            sound_.release();
            warmUpUsed();
        }
        return;
    }
    const bool reminder = due->kind == AlarmKind::Reminder;
    const QString& path = reminder ? reminderSoundFile_ : announcementSoundFile_;
    // In the alarm's own second with nothing warm, its sound has used the
    // warm-up already (or is too close to gain from one).
    if (warmPath_ == path || (due->inThisSecond && !warmPath_)) {
        if (warmPath_ == path && !due->inThisSecond)
            sendPlayAhead(path, now.addMSecs(due->inMs), due->inMs);
        return;
    }
    sound_.setStreamName(QString::fromLatin1(reminder ? kReminderStream : kAnnouncementStream));
    sound_.setOutput(soundOutput_.deviceName(), alarmVolume(reminder ? AlarmKind::Reminder : AlarmKind::Announcement));
    sound_.prepare(path);
    warmPath_ = path;
    aheadAt_.reset();
    if (!due->inThisSecond)
        sendPlayAhead(path, now.addMSecs(due->inMs), due->inMs);
}

void ClockModel::sendPlayAhead(const QString& path, const QDateTime& at, qint64 inMs) {
    if (aheadAt_ == at)
        return;
    aheadAt_ = at;
    sound_.playAhead(path, inMs);
}

void ClockModel::dropPlayAheadUnlessDue() {
    if (!aheadAt_)
        return;
    const qint64 sinceMs = aheadAt_->msecsTo(clock_.now());
    if (sinceMs >= 0 && sinceMs < 1000)
        return;
    sound_.release();
    warmUpUsed();
}

// The sound plays beside the clock, and the rest of the alarm follows its
// end: the caption stays in view until then, and the alarm timers are held
// meanwhile. A request to end the program stops the sound, and then nothing
// more happens here: no flash before the program ends.
void ClockModel::reminderAlarm() {
    if (!options_.reminderSound()) {
        if (options_.silentAlarm())
            titleText_ = QString::fromLatin1(kReminderCaption);
        sendAlarm(AlarmKind::Reminder, true, options_.silentAlarm(), options_.notify());
        return;
    }
    sendAlarm(AlarmKind::Reminder, true, false, options_.notify());
    const QString path = reminderSoundFile_;
    startSound(AlarmKind::Reminder, kReminderStream, path, QString::fromLatin1(kReminderCaption),
               [this, path](const QString& problem) {
                   tellSoundProblem(AlarmKind::Reminder, path, problem);
                   titleText_ = QString::fromLatin1(kTitle);
                   if (options_.silentAlarm()) {
                       titleText_ = QString::fromLatin1(kReminderCaption);
                       sendAlarm(AlarmKind::Reminder, false, true, false);
                   }
               });
}

void ClockModel::announcementAlarm() {
    // The main tick's first sound of the second, while another sound still
    // plays: tmrWWV, held meanwhile, plays it after that one.
    if (sounding_)
        return;
    sendAlarm(AlarmKind::Announcement, true, false, options_.notify());
    const QString path = announcementSoundFile_;
    startSound(AlarmKind::Announcement, kAnnouncementStream, path, QString::fromLatin1(kAnnouncementCaption),
               [this, path](const QString& problem) {
                   tellSoundProblem(AlarmKind::Announcement, path, problem);
                   // The caption gives way to the title text (whatever
                   // the window's state) for the flash.
                   emit titleChanged(titleText_, titleText_);
                   if (options_.silentAlarm())
                       sendAlarm(AlarmKind::Announcement, false, true, false);
               });
}

} // namespace lumetick
