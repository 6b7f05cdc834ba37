// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A test harness for the real windows: a manual clock, virtual timers, the
// real INI settings store in a temporary folder, a sound player that records
// each sound and moves the clock on by its length, scripted answers for the
// common dialogs and modal windows, and a record of the program's end.

#include "system/Clock.h"
#include "model/ClockModel.h"
#include "system/SettingsStore.h"
#include "system/AlarmPlayer.h"
#include "support/ManualClock.h"
#include "support/StandInClockSync.h"
#include "support/VirtualScheduler.h"
#include "support/WakeHintWatch.h"
#include "ui/ClickLabel.h"
#include "ui/CommonDialogs.h"
#include "ui/MainWindow.h"
#include "ui/Platform.h"
#include "ui/WindowSystem.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumetick::test {

// A window's control, menu or item found by its name, as a user's tools see
// it (the windows keep their widgets to themselves).
template <class T>
T* named(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        ADD_FAILURE() << "no object named " << name;
    return found;
}
inline ClickLabel* label(const QObject& w, const char* name) { return named<ClickLabel>(w, name); }
inline QAction* action(const QObject& w, const char* name) { return named<QAction>(w, name); }
inline QMenu* menu(const QObject& w, const char* name) { return named<QMenu>(w, name); }
inline QWidget* surfaceOf(const QObject& w) { return named<QWidget>(w, "FormSurface"); }

// A sound: what was played, when, and the main window's title meanwhile.
struct PlayedSound {
    QString path;
    QDateTime at;
    QString title;
    bool interrupted = false;
    // The stream name the mixer would show.
    QString stream;
    // The output and volume it was played with.
    QString device;
    int volume = 100;
};

// The times of the sounds, for failure messages.
inline std::string soundTimes(const std::vector<PlayedSound>& v) {
    std::string out;
    for (const PlayedSound& p : v)
        out += p.at.toString(QStringLiteral("hh:mm:ss.zzz ")).toStdString();
    return out;
}

// Records each sound; the sound ends its length later on the virtual
// clock, from the scheduler's loop, while the program's timers go on. With
// `duringSound` set, the next sound runs it halfway through (standing for
// something that reaches the program while the real sound plays, such as a
// request to end it); a stop() ends the sound at once, marked as
// interrupted.
class RecordingSoundPlayer final : public AlarmPlayer {
public:
    RecordingSoundPlayer(ManualClock& clock, VirtualScheduler& scheduler) : clock_(clock), scheduler_(scheduler) {}
    ~RecordingSoundPlayer() override { cancelEvents(); }
    void play(const QString& path) override {
        played.push_back({path, clock_.now(), titleSource ? titleSource->windowTitle() : QString(), false, streamName_,
                          device_, volume_});
        playing_ = true;
        if (!problem.isEmpty()) {
            // A real player that cannot play says so at once.
            playing_ = false;
            emit finished(problem);
            return;
        }
        const qint64 now = scheduler_.nowMs();
        if (duringSound) {
            middle_ = scheduler_.at(now + lengthMs / 2, [this] {
                middle_ = 0;
                const std::function<void()> event = std::exchange(duringSound, {});
                event();
            });
        }
        end_ = scheduler_.at(now + lengthMs, [this] {
            end_ = 0;
            playing_ = false;
            emit finished(QString());
        });
    }
    void stop() override {
        if (!playing_)
            return;
        cancelEvents();
        playing_ = false;
        played.back().interrupted = true;
        emit finished(QString());
    }
    bool isPlaying() const override { return playing_; }
    void setStreamName(const QString& name) override { streamName_ = name; }
    void setOutput(const QString& device, int volumePercent) override {
        device_ = device;
        volume_ = volumePercent;
    }
    // The sound server's outputs, as `devices` says, at once.
    void listDevices() override {
        ++listCalls;
        emit devicesListed(devices);
    }
    void prepare(const QString& path) override {
        warmUps.push_back({WarmUp::Prepare, path, clock_.now(), streamName_});
    }
    void release() override { warmUps.push_back({WarmUp::Release, {}, clock_.now(), {}}); }
    // A play sent ahead: when it was sent, of what, and the moment it is due.
    struct Ahead {
        QString path;
        QDateTime sentAt;
        QDateTime dueAt;
    };
    void playAhead(const QString& path, qint64 dueInMs) override {
        aheads.push_back({path, clock_.now(), clock_.now().addMSecs(dueInMs)});
    }

    // A warm-up call, apart from the plays: a prepare() of a path, with the
    // stream name set then, or a release().
    struct WarmUp {
        enum Kind { Prepare, Release } kind;
        QString path;
        QDateTime at;
        QString stream;
    };

    qint64 lengthMs = 2000;
    // When set, no sound is heard and this is why (at once, as a real
    // player that cannot play returns at once).
    QString problem;
    QWidget* titleSource = nullptr;
    std::function<void()> duringSound;
    std::vector<PlayedSound> played;
    std::vector<WarmUp> warmUps;
    std::vector<Ahead> aheads;
    QList<SoundDevice> devices;
    int listCalls = 0;

private:
    void cancelEvents() {
        if (end_)
            scheduler_.cancel(end_);
        if (middle_)
            scheduler_.cancel(middle_);
        end_ = middle_ = 0;
    }

    ManualClock& clock_;
    VirtualScheduler& scheduler_;
    QString streamName_;
    QString device_;
    int volume_ = 100;
    bool playing_ = false;
    int end_ = 0;
    int middle_ = 0;
};

// Answers queued by the test; a dialog with no queued answer is cancelled.
struct DialogAnswer {
    bool chosen = true;
    OleColor color = 0;
    QString fileName;
};

// Answers the standard dialogs from the queue, logging each: "color",
// "open:<filter>", "help:<file name>". The colour dialog notes the colour it
// was opened on.
class ScriptedDialogs final : public CommonDialogs {
public:
    std::optional<OleColor> pickColor(QWidget*, OleColor initial) override {
        log.push_back(QStringLiteral("color"));
        lastInitialColor = initial;
        const DialogAnswer a = next();
        return a.chosen ? std::optional<OleColor>(a.color) : std::nullopt;
    }
    std::optional<QString> pickFile(QWidget*, const QString& filter, const QString& folder) override {
        log.push_back(QStringLiteral("open:") + filter);
        lastFolder = folder;
        openFolders.push_back(folder);
        const DialogAnswer a = next();
        return a.chosen ? std::optional<QString>(a.fileName) : std::nullopt;
    }
    bool showHelp(QWidget*, const QString& path) override {
        log.push_back(QStringLiteral("help:") + QFileInfo(path).fileName());
        lastHelpPath = path;
        return true;
    }

    std::deque<DialogAnswer> answers;
    std::vector<QString> log;
    OleColor lastInitialColor = 0;
    QString lastFolder;
    QString lastHelpPath;
    // The starting folder of each open-file dialog, in order.
    std::vector<QString> openFolders;

private:
    DialogAnswer next() {
        if (answers.empty())
            return DialogAnswer{false, 0, {}};
        DialogAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// showModal runs the window through the real modal path (QDialog::exec, or
// the nested loop of a plain window), so the window lives and dies as it
// would in the program: a window that deletes itself on close is gone when
// the loop returns. The next queued script, which stands for what the user
// does while the window is open (pick a zone, let time pass, press O&K),
// runs inside that loop. A window the script leaves visible is hidden, as a
// user would close it.
class ScriptedWindowSystem final : public WindowSystem {
public:
    using Script = std::function<void(QWidget*)>;
    void showModal(QWidget* w) override {
        modalShown.push_back(w->objectName());
        Script s;
        if (!scripts.empty()) {
            s = std::move(scripts.front());
            scripts.pop_front();
        }
        // The script may end the program, and the shut-down destroys the window.
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, w, [guard, s] {
            if (s && guard)
                s(guard.data());
            if (guard && guard->isVisible())
                guard->hide();
        });
        real_.showModal(w);
    }
    void endProgram() override { ++endCount; }
    bool hasSystemTray() const override { return systemTray; }
    bool nativeWayland() const override { return wayland; }
    // The flash's pace: virtual time passes, nothing else happens.
    void hold(int ms) override {
        held.push_back(ms);
        if (onHold)
            onHold(ms);
    }
    std::deque<Script> scripts;
    std::vector<int> held;
    std::function<void(int)> onHold;
    std::vector<QString> modalShown;
    int endCount = 0;
    // Whether the desktop has a system tray; none by default, as offscreen.
    bool systemTray = false;
    // Whether the session is a native Wayland one; not by default.
    bool wayland = false;

private:
    QtWindowSystem real_;
};

// The whole harness. The settings file lives in a temporary folder that is
// also the program's folder.
class Harness {
public:
    explicit Harness(const QDateTime& start = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
        : clock(start), scheduler(clock),
          sound(clock, scheduler), platform{clock, scheduler, settings, sound, dialogs, windows, dir.path()}, hintWatch(scheduler),
          model_(std::make_unique<ClockModel>(clock, scheduler, sound, settings, &clockSync)) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/config"));
        platform.clockSync = &clockSync;
        windows.onHold = [this](int ms) { clock.advance(ms); };
        watchHints();
    }
    // Every run checks the wake hints: no tick that a real timer would have
    // slept through changed anything.
    ~Harness() {
        form.reset();
        scheduler.setWatch(nullptr);
        if (!hintWatch.violations.empty()) {
            std::string all;
            for (const std::string& v : hintWatch.violations)
                all += "\n  " + v;
            ADD_FAILURE() << hintWatch.violations.size() << " tick(s) before their wake hint acted:" << all;
        }
    }

    QString iniPath() const { return dir.path() + QStringLiteral("/config/Lumetick/Lumetick.ini"); }

    // Writes keys into the settings file before the window starts.
    void store(const QString& key, const QString& value) {
        settings.writeSetting(QStringLiteral("Lumetick"), QStringLiteral("Options"), key, value);
    }
    // A key as the file holds it now (read afresh from disk).
    QString stored(const QString& key) {
        QSettings s(iniPath(), QSettings::IniFormat);
        return s.value(QStringLiteral("Options/") + key, QStringLiteral("<missing>")).toString();
    }
    bool hasStored(const QString& key) {
        QSettings s(iniPath(), QSettings::IniFormat);
        return s.contains(QStringLiteral("Options/") + key);
    }

    // Builds the main window and runs its start-up. With no zone stored, the
    // first-start zone dialog opens: `zoneScript` runs while it is open
    // (by default the user presses nothing and it is closed).
    MainWindow& start() {
        form = std::make_unique<MainWindow>(platform, *model_);
        sound.titleSource = form.get();
        form->start();
        return *form;
    }
    // The same, with a stored zone so that no dialog opens at start-up.
    MainWindow& startWithZone(int zone = 13) {
        store(QStringLiteral("TimeZone"), QString::number(zone));
        return start();
    }

    void runFor(qint64 ms) { scheduler.runFor(ms); }
    void runUntil(const QTime& t) { scheduler.runUntil(QDateTime(clock.now().date(), t)); }

    QTemporaryDir dir;
    ManualClock clock;
    VirtualScheduler scheduler;
    IniSettingsStore settings;
    RecordingSoundPlayer sound;
    ScriptedDialogs dialogs;
    ScriptedWindowSystem windows;
    StandInClockSync clockSync;
    Platform platform;
    std::unique_ptr<MainWindow> form;
    WakeHintWatch hintWatch;

    ClockModel& model() { return *model_; }
    // A new run of the program: the window and the model go, and a new
    // model starts from nothing (start() then builds the window).
    void restartProgram() {
        form.reset();
        model_ = std::make_unique<ClockModel>(clock, scheduler, sound, settings, &clockSync);
        watchHints();
    }

private:
    void watchHints() {
        hintWatch.bind(*model_, [this] { return sound.played.size(); });
        scheduler.setWatch(&hintWatch);
    }

    std::unique_ptr<ClockModel> model_;

public:
};

} // namespace lumetick::test
