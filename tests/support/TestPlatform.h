#pragma once

// A test harness for the real windows: a manual clock, virtual timers, the
// real INI settings store in a temporary folder, a sound player that records
// each sound and moves the clock on by its length, scripted answers for the
// common dialogs and modal windows, and a record of the program's end.

#include "app/AppState.h"
#include "app/Form1.h"
#include "app/Platform.h"
#include "platform/Clock.h"
#include "platform/CommonDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/SoundPlayer.h"
#include "platform/VirtualScheduler.h"
#include "platform/WindowSystem.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <functional>
#include <memory>
#include <vector>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumetick::test {

// A sound: what was played, when, and the main window's title meanwhile.
struct PlayedSound {
    QString path;
    QDateTime at;
    QString title;
    bool interrupted = false;
};

// The times of the sounds, for failure messages.
inline std::string soundTimes(const std::vector<PlayedSound>& v) {
    std::string out;
    for (const PlayedSound& p : v)
        out += p.at.toString(QStringLiteral("hh:mm:ss.zzz ")).toStdString();
    return out;
}

// Records each sound and moves the clock on by its length. With
// `duringSound` set, the next sound runs it halfway through (standing for
// something that reaches the program while the real sound plays, such as a
// request to end it), then asks `keepPlaying` as the real player does at
// every poll: told to stop, it returns there, marked as interrupted.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    explicit RecordingSoundPlayer(ManualClock& clock) : clock_(clock) {}
    using SoundPlayer::play;
    void play(const QString& path, const std::function<bool()>& keepPlaying) override {
        played.push_back({path, clock_.now(), titleSource ? titleSource->windowTitle() : QString()});
        if (duringSound) {
            const std::function<void()> event = std::exchange(duringSound, {});
            clock_.advance(lengthMs / 2);
            event();
            if (!keepPlaying()) {
                played.back().interrupted = true;
                return;
            }
            clock_.advance(lengthMs - lengthMs / 2);
            return;
        }
        clock_.advance(lengthMs);
    }
    qint64 lengthMs = 2000;
    QWidget* titleSource = nullptr;
    std::function<void()> duringSound;
    std::vector<PlayedSound> played;

private:
    ManualClock& clock_;
};

// Answers queued by the test; a dialog with no queued answer is cancelled.
struct DialogAnswer {
    bool chosen = true;
    OleColor color = 0;
    QString fileName;
};

class ScriptedCommonDialog final : public CommonDialog {
public:
    ScriptedCommonDialog(std::deque<DialogAnswer>& answers, std::vector<QString>& log,
                         std::vector<QString>& openFolders)
        : answers_(answers), log_(log), openFolders_(openFolders) {}
    bool ShowColor() override {
        log_.push_back(QStringLiteral("color"));
        const DialogAnswer a = next();
        if (a.chosen)
            Color = a.color;
        return a.chosen;
    }
    bool ShowOpen() override {
        log_.push_back(QStringLiteral("open:") + Filter);
        openFolders_.push_back(InitDir);
        const DialogAnswer a = next();
        if (a.chosen)
            FileName = a.fileName;
        return a.chosen;
    }
    bool ShowHelp() override {
        log_.push_back(QStringLiteral("help:") + HelpFile);
        return true;
    }

private:
    DialogAnswer next() {
        if (answers_.empty())
            return DialogAnswer{false, 0, {}};
        DialogAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::deque<DialogAnswer>& answers_;
    std::vector<QString>& log_;
    std::vector<QString>& openFolders_;
};

class ScriptedDialogFactory final : public CommonDialogFactory {
public:
    CommonDialog* create(QWidget*) override { return new ScriptedCommonDialog(answers, log, openFolders); }
    std::deque<DialogAnswer> answers;
    std::vector<QString> log;
    // The starting folder (InitDir) of each open-file dialog, in order.
    std::vector<QString> openFolders;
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
    std::deque<Script> scripts;
    std::vector<QString> modalShown;
    int endCount = 0;

private:
    QtWindowSystem real_;
};

// The whole harness. The settings file lives in a temporary folder that is
// also the program's folder.
class Harness {
public:
    explicit Harness(const QDateTime& start = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
        : clock(start), scheduler(clock), sound(clock),
          platform{clock, scheduler, settings, sound, dialogs, windows} {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/config"));
        setProgramFolderForTesting(dir.path());
    }
    ~Harness() {
        form.reset();
        setProgramFolderForTesting(QString());
    }

    QString iniPath() const { return dir.path() + QStringLiteral("/config/Lumetick/Lumetick.ini"); }

    // Writes keys into the settings file before the window starts.
    void store(const QString& key, const QString& value) {
        settings.WriteSetting(QStringLiteral("Lumetick"), QStringLiteral("Options"), key, value);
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
    Form1& start() {
        form = std::make_unique<Form1>(platform, state);
        sound.titleSource = form.get();
        form->Load();
        return *form;
    }
    // The same, with a stored zone so that no dialog opens at start-up.
    Form1& startWithZone(int zone = 13) {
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
    ScriptedDialogFactory dialogs;
    ScriptedWindowSystem windows;
    Platform platform;
    AppState state;
    std::unique_ptr<Form1> form;
};

} // namespace lumetick::test
