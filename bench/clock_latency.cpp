// SPDX-License-Identifier: GPL-3.0-or-later
// How late each new second appears on screen, in the local clock of the real
// main window and in the bare window's clock beside it, measured inside one
// process on the X display: the real MainWindow with the program's real platform
// (system clock, Qt timers, INI settings, the Qt dialogs and window system)
// and only the sound silenced, and the bare window with its plain 500 ms
// timer.
//
// An event filter sees each paint of the two time labels; the first paint of
// a new text is the moment that second is displayed, and its lateness is the
// time since the start of the second the text shows.
//
// With --real-sound the program's own sound helper plays the alarms (the
// benchmark runs it under a faked clock across hh:16:59 with a long
// announcement sound, to see the clock go on while it plays).
//
// Usage: bench_clock_latency SECONDS [--real-sound HELPER]
// Prints one line per window: name n=... p50=... p99=... max=... (ms).
#include "BareWindow.h"

#include "model/ClockModel.h"
#include "system/AlarmPlayer.h"
#include "system/ProcessSoundPlayer.h"
#include "ui/DesktopPlatform.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every sound is over as soon as it starts.
class SilentSoundPlayer final : public lumetick::AlarmPlayer {
public:
    void play(const QString&) override { emit finished(QString()); }
    void stop() override {}
    bool isPlaying() const override { return false; }
};

class SecondWatcher final : public QObject {
public:
    SecondWatcher(QLabel* label, QString name) : label_(label), name_(std::move(name)) {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint)
            return false;
        const QString text = label_->text();
        if (text == last_)
            return false;
        const QDateTime now = QDateTime::currentDateTime();
        // The text painted first after start-up was not written at a change
        // of second; only the changes after it count.
        if (!last_.isEmpty()) {
            const QTime shown = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
            const int nowMs = now.time().msecsSinceStartOfDay();
            const int day = 24 * 3600 * 1000;
            const int late = shown.isValid() ? (nowMs - shown.msecsSinceStartOfDay() + day) % day
                                             : int(now.toMSecsSinceEpoch() % 1000);
            lateMs_.push_back(late);
            if (!shown.isValid())
                unparsed_ = true;
        }
        last_ = text;
        return false;
    }

    void report(QTextStream& out) const {
        std::vector<int> v = lateMs_;
        std::sort(v.begin(), v.end());
        auto pct = [&](double p) {
            return v.empty() ? -1 : v[std::min(v.size() - 1, std::size_t(std::ceil(p / 100.0 * v.size())) - 1)];
        };
        out << name_ << " n=" << v.size() << " min=" << (v.empty() ? -1 : v.front()) << " p50=" << pct(50)
            << " p99=" << pct(99) << " max=" << (v.empty() ? -1 : v.back())
            << (unparsed_ ? " (some texts not HH:mm:ss: lateness taken modulo 1 s)" : "") << "\n";
    }

private:
    QLabel* label_;
    QString name_;
    QString last_;
    std::vector<int> lateMs_;
    bool unparsed_ = false;
};

} // namespace

int main(int argc, char** argv) {
    using namespace lumetick;
    // The display connection the program itself sets up.
    DesktopPlatform::prepareDisplayConnection();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumetick"));
    QApplication::setOrganizationName(QStringLiteral("Lumetick"));
    QApplication::setQuitOnLastWindowClosed(false);
    const int seconds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;

    const bool realSound = argc > 3 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--real-sound");
    SilentSoundPlayer silent;
    // The helper's file from the command line: this program is not where
    // the program's own folder would find it.
    ProcessSoundPlayer helper(realSound ? QFile::decodeName(argv[3]) : QString());
    DesktopPlatform desktop(realSound ? static_cast<AlarmPlayer*>(&helper) : &silent);
    ClockModel model(desktop.clock(), desktop.timers(), desktop.sound(), desktop.platform().settings,
                     desktop.platform().clockSync);
    MainWindow form(desktop.platform(), model);
    SecondWatcher formWatcher(form.findChild<QLabel*>(QStringLiteral("lblLocalTime")), QStringLiteral("lumetick"));
    form.start();
    if (form.hasEnded())
        return 1;

    BareWindow bare;
    bare.move(form.x(), form.y() + 200);
    SecondWatcher bareWatcher(bare.localTime, QStringLiteral("bare"));
    bare.show();

    QTimer::singleShot(seconds * 1000, &app, [&] {
        QTextStream out(stdout);
        formWatcher.report(out);
        bareWatcher.report(out);
        out.flush();
        QCoreApplication::exit(0);
    });
    return app.exec();
}
