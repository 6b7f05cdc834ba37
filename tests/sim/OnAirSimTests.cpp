// SPDX-License-Identifier: GPL-3.0-or-later
// Transmit detection driving the real main window on virtual time: a
// stand-in source says what a radio program would (answering or not, the
// transmitter keyed or not), and the reminder starts and stops as F5 does,
// with the title and the menu tick to show it.
#include "support/TestPlatform.h"

#include "model/OnAir.h"
#include "ui/TransmitDialog.h"
#include "ui/TrayIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

// Every moment in these tests falls on one fixed date, so only the time of day is given.
QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms)); }

// Says what the test tells it to, as the real sources do: a status text
// that names the source and whether it answers, and the transmitter's state.
class StandInSource : public TransmitSource {
public:
    // The name comes from the settings, so the status texts start as the window shows them;
    // default settings give "rigctld at localhost:4532", as kConnected expects.
    explicit StandInSource(const TransmitSettings& s) : name(transmitSourceName(s)) {}
    void up() { emit statusChanged(name + QStringLiteral(": connected"), true); }
    void down(const char* why) { emit statusChanged(name + QStringLiteral(": ") + QString::fromLatin1(why), false); }
    // The tests check the reminder straight after key() without advancing virtual time, so OnAir
    // must react within the signal itself.
    void key(bool on) { emit transmitting(on); }
    QString name;
};

// A harness at 10:00:00 whose OnAir makes a StandInSource each time it needs a source; source
// points at the newest one and sourcesMade counts them.
struct OnAirSim {
    OnAirSim() : h(at(10, 0, 0)) {
        h.model().onAir().setSourceFactory([this](const TransmitSettings& s) {
            auto made = std::make_unique<StandInSource>(s);
            // A non-owning pointer: OnAir keeps the unique_ptr, and each new source replaces what
            // this points at.
            source = made.get();
            ++sourcesMade;
            return made;
        });
    }
    // Applying enabled settings is what makes the first source, so source is set once this
    // returns; the default of 600 idle seconds is ten minutes.
    MainWindow& begin(int idleSeconds = 600) {
        MainWindow& f = h.startWithZone(13);
        TransmitSettings s;
        s.enabled = true;
        s.idleSeconds = idleSeconds;
        h.model().onAir().apply(s);
        return f;
    }
    void until(const QDateTime& t) { h.scheduler.runUntil(t); }
    QString title() const { return h.form->windowTitle(); }
    bool running() { return h.model().reminder().isRunning(); }
    bool ticked() { return action(*h.form, "mnuItemStartStop")->isChecked(); }

    Harness h;
    StandInSource* source = nullptr;
    int sourcesMade = 0;
};

const QString kConnected = QStringLiteral("rigctld at localhost:4532: connected");

} // namespace

TEST(OnAirSim, AContactStartsTheReminderAndTenQuietMinutesStopIt) {
    OnAirSim sim;
    sim.begin();
    QSignalSpy ended(&sim.h.model().onAir(), &OnAir::contactEnded);
    ASSERT_NE(sim.source, nullptr);
    sim.until(at(10, 0, 1));
    // Before the source reports, the title shows it connecting.
    EXPECT_EQ(sim.title(), QStringLiteral("Lumetick - rigctld at localhost:4532: connecting"));
    sim.source->up();
    sim.until(at(10, 0, 2));
    EXPECT_EQ(sim.title(), QStringLiteral("Lumetick - ") + kConnected);

    sim.until(at(10, 0, 5));
    sim.source->key(true);
    EXPECT_TRUE(sim.running());
    EXPECT_TRUE(sim.ticked()) << "started as F5 starts it";
    sim.until(at(10, 0, 7));
    // A running reminder puts its countdown in front of the title.
    EXPECT_EQ(sim.title(), QStringLiteral("( 10 ) Lumetick - ") + kConnected);
    TrayIcon* tray = sim.h.form->findChild<TrayIcon*>();
    ASSERT_NE(tray, nullptr);
    // The tray's tooltip keeps the status on a line of its own, under the countdown and program
    // name.
    EXPECT_EQ(tray->toolTip(), QStringLiteral("( 10 ) Lumetick\n") + kConnected);

    // Two overs run from 10:00:05 to 10:00:50 and from 10:03:00 to 10:03:40. The quiet time counts
    // from the end of the second, so 600 s run out at 10:13:40, between the checks at 10:13:39 and
    // 10:13:42.
    sim.until(at(10, 0, 50));
    sim.source->key(false);
    sim.until(at(10, 3, 0));
    sim.source->key(true);
    sim.until(at(10, 3, 40));
    sim.source->key(false);
    // Ten minutes after the last over ended.
    sim.until(at(10, 13, 39));
    EXPECT_TRUE(sim.running()) << "stopped before ten quiet minutes";
    EXPECT_EQ(ended.count(), 0);
    sim.until(at(10, 13, 42));
    EXPECT_FALSE(sim.running());
    EXPECT_FALSE(sim.ticked());
    ASSERT_EQ(ended.count(), 1);
    // contactEnded carries the source's status text as it stood when the reminder stopped.
    EXPECT_EQ(ended.at(0).at(0).toString(), kConnected);
    sim.until(at(10, 13, 44));
    EXPECT_EQ(sim.title(), QStringLiteral("Lumetick - ") + kConnected);
    // Nearly half an hour more of quiet must not send contactEnded again.
    sim.until(at(10, 40, 0));
    EXPECT_EQ(ended.count(), 1) << "told once";
}

TEST(OnAirSim, ASourceThatDoesNotAnswerIsShownAndStopsNothing) {
    OnAirSim sim;
    // With one minute of idle time, the stop is easy to see once the source is back.
    sim.begin(60);
    sim.source->up();
    sim.source->key(true);
    sim.until(at(10, 0, 10));
    sim.source->down("connection refused");
    sim.until(at(10, 0, 11));
    // A source that stops answering shows its reason, while the reminder keeps its countdown.
    EXPECT_EQ(sim.title(), QStringLiteral("( 10 ) Lumetick - rigctld at localhost:4532: connection refused"));
    EXPECT_EQ(sim.h.form->findChild<TrayIcon*>()->toolTip(),
              QStringLiteral("( 10 ) Lumetick\nrigctld at localhost:4532: connection refused"));
    sim.until(at(10, 30, 0));
    EXPECT_TRUE(sim.running()) << "nothing is known of the transmitter while the source is away";
    // Once the source answers again with no key, the idle minute counts from its return: 10:30:00
    // plus 60 s puts the stop between 10:30:59 and 10:31:01.
    sim.source->up();
    sim.until(at(10, 30, 59));
    EXPECT_TRUE(sim.running());
    sim.until(at(10, 31, 1));
    EXPECT_FALSE(sim.running()) << "a minute after the source came back with the transmitter off";
}

TEST(OnAirSim, F5DuringAnOverStopsItUntilTheNextOver) {
    OnAirSim sim;
    MainWindow& f = sim.begin();
    sim.source->up();
    sim.source->key(true);
    EXPECT_TRUE(sim.running());
    // Triggering the Start/Stop action is the F5 stop. A second key(true) with no key(false)
    // between counts as the same over and does not restart the reminder.
    action(f, "mnuItemStartStop")->trigger();
    EXPECT_FALSE(sim.running());
    sim.source->key(true);
    EXPECT_FALSE(sim.running()) << "the same over again";
    sim.source->key(false);
    sim.source->key(true);
    EXPECT_TRUE(sim.running()) << "the next over";
}

TEST(OnAirSim, OffByDefaultAndNothingWrittenUntilChanged) {
    OnAirSim sim;
    // Started without apply, so OnAir never asks the factory for a source.
    MainWindow& f = sim.h.startWithZone(13);
    EXPECT_EQ(sim.sourcesMade, 0) << "no source while the option is off";
    sim.h.runFor(2000);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    // Exiting writes the settings; none of the transmit keys may appear, since nothing was
    // changed.
    f.exitProgram();
    for (const char* key : {"TransmitDetect", "TransmitSource", "TransmitRigHost", "TransmitRigPort",
                            "TransmitUdpAddress", "TransmitUdpPort", "TransmitIdleSeconds"})
        EXPECT_FALSE(sim.h.hasStored(QString::fromLatin1(key))) << key;
}

// Settings > Transmit Detection, filled in and confirmed: the source is made
// from what the dialog shows, and the close writes it; the next start reads
// it back and listens at once.
TEST(OnAirSim, TheDialogsChoiceIsTakenAtOnceAndKept) {
    OnAirSim sim;
    MainWindow& f = sim.h.startWithZone(13);
    // The script runs on the dialog that the Transmit Detection action opens, and confirms it with
    // OK.
    sim.h.windows.scripts.push_back([](QWidget* w) {
        named<QCheckBox>(*w, "chkTransmitDetect")->setChecked(true);
        auto* source = named<QComboBox>(*w, "cboTransmitSource");
        source->setCurrentIndex(source->findData(int(TransmitSettings::Source::Flrig)));
        EXPECT_EQ(named<QSpinBox>(*w, "spnRigPort")->value(), TransmitSettings::kFlrigPort)
            << "the port follows the source while it is a default";
        named<QSpinBox>(*w, "spnIdleMinutes")->setValue(3);
        named<QPushButton>(*w, "cmdOK")->click();
    });
    action(f, "mnuItemTransmit")->trigger();
    // Confirming makes exactly one source at once, from the dialog's choice of flrig and its
    // default port.
    ASSERT_EQ(sim.sourcesMade, 1);
    EXPECT_EQ(sim.source->name, QStringLiteral("flrig at localhost:12345"));
    f.exitProgram();
    EXPECT_EQ(sim.h.stored(QStringLiteral("TransmitDetect")), QStringLiteral("True"));
    EXPECT_EQ(sim.h.stored(QStringLiteral("TransmitSource")), QStringLiteral("flrig"));
    EXPECT_EQ(sim.h.stored(QStringLiteral("TransmitRigPort")), QStringLiteral("12345"));
    EXPECT_EQ(sim.h.stored(QStringLiteral("TransmitIdleSeconds")), QStringLiteral("180"));

    // After the restart the factory is set again before start, so the count shows that the stored
    // settings alone make exactly one source.
    sim.h.restartProgram();
    int made = 0;
    sim.h.model().onAir().setSourceFactory([&made](const TransmitSettings& s) {
        EXPECT_EQ(s.source, TransmitSettings::Source::Flrig);
        EXPECT_EQ(s.idleSeconds, 180);
        ++made;
        return std::make_unique<StandInSource>(s);
    });
    sim.h.start();
    EXPECT_EQ(made, 1);
}

// A stored idle time in seconds (shorter than a minute, as a test sets it)
// survives a visit to the dialog that changes something else.
TEST(OnAirSim, AStoredIdleTimeOfSecondsIsKeptThroughTheDialog) {
    OnAirSim sim;
    sim.h.store(QStringLiteral("TransmitDetect"), QStringLiteral("True"));
    // Twenty seconds is not a whole minute, so a dialog that shows minutes must not round it when
    // only the port changes.
    sim.h.store(QStringLiteral("TransmitIdleSeconds"), QStringLiteral("20"));
    MainWindow& f = sim.h.startWithZone(13);
    ASSERT_EQ(sim.sourcesMade, 1);
    sim.h.windows.scripts.push_back([](QWidget* w) {
        named<QSpinBox>(*w, "spnRigPort")->setValue(4600);
        named<QPushButton>(*w, "cmdOK")->click();
    });
    action(f, "mnuItemTransmit")->trigger();
    EXPECT_EQ(sim.sourcesMade, 2);
    EXPECT_EQ(sim.h.model().onAir().settings().idleSeconds, 20);
    EXPECT_EQ(sim.h.model().onAir().settings().rigPort, 4600);
}

// The new item has an access letter of its own in the Settings menu.
TEST(OnAirSim, TheSettingsMenuKeepsOneItemPerAccessLetter) {
    OnAirSim sim;
    MainWindow& f = sim.h.startWithZone(13);
    QSet<QChar> letters;
    // Each item's access letter is the character after its '&', compared without case; a second
    // item with the same letter fails.
    for (QAction* a : menu(f, "mnuSettings")->actions()) {
        const QString text = a->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << text.toStdString();
        const QChar letter = text.at(amp + 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
        letters.insert(letter);
    }
    EXPECT_EQ(action(f, "mnuItemTransmit")->text(), QStringLiteral("&Transmit Detection"));
}
