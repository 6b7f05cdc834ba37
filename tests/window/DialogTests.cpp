// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm options dialog, the About box, the standard dialogs and
// the unloading of the other windows at shut-down.
#include "support/TestPlatform.h"

#include "ui/Twips.h"
#include "ui/AboutDialog.h"
#include "ui/AlarmOptionsDialog.h"
#include "ui/HelpViewer.h"
#include "ui/ReadMeViewer.h"
#include "ui/ZoneDialog.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
// What an alarm's label says while it plays the default sound.
const QString kDefaultShown = QStringLiteral("default.wav (built in)");
// The "description | patterns" filter form, which qtFilter turns into "WavFiles (*.wav)" for Qt's
// dialog.
const QString kWavFilter = QStringLiteral("WavFiles (*.wav) | *.wav");
// The alarm files' chooser offers every format the sound helper plays.
const QString kSoundFilter =
    QStringLiteral("Sound Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3) | *.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3");

// Converts twips to pixels at 96 dots per inch, the screen density the expected geometries assume.
int px(int twips) { return twipsToPixels(twips, 96.0); }
// Builds an expected rectangle from left, top, width and height in twips, each converted on its
// own.
QRect twipsRect(int l, int t, int w, int h) { return QRect(px(l), px(t), px(w), px(h)); }

// An accepted file chooser answer; its colour field is unused.
DialogAnswer chosen(const QString& file) { return DialogAnswer{true, 0, file}; }
DialogAnswer cancelled() { return DialogAnswer{false, 0, {}}; }

// Opens the alarm options dialog from the main window's menu; `script` runs
// while it is shown, as the user would act in it.
void alarmSettings(Harness& h, std::function<void(AlarmOptionsDialog&)> script = {}) {
    // The script is queued before the menu command, so the harness runs it when the dialog is
    // shown. ASSERT_NE returns only from this lambda, so a wrong window type skips the script but
    // still fails the test.
    h.windows.scripts.push_back([script](QWidget* w) {
        auto* d = qobject_cast<AlarmOptionsDialog*>(w);
        ASSERT_NE(d, nullptr);
        if (script)
            script(*d);
    });
    action(*h.form, "mnuItemAlarmSettings")->trigger();
}

// Objects released with deleteLater are freed only when DeferredDelete events are processed; tests
// call this before checking that a QPointer went null.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The focus chain from `first`, as far as it goes through `widgets`.
QStringList focusChain(QWidget* first, int count) {
    QStringList names;
    QWidget* w = first;
    // Records count names. After each one it steps along nextInFocusChain past any widget that
    // takes no focus or is not a push button. With five buttons and count 6, the sixth name
    // repeats the first, showing the chain closes on itself.
    for (int i = 0; i < count; ++i) {
        names << w->objectName();
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !qobject_cast<QPushButton*>(w));
    }
    return names;
}

// Checks that the dialog has a fixed size (equal minimum and maximum), only a close button in its
// frame, the listed icon sizes, and cmdOK as the only default button.
void expectFixedDialogFrame(QWidget* w) {
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}))
        << "16 and 32 pixels, each also drawn at 1.5 and 2 times for scaled screens";
    // Enter presses the OK button, wherever the focus is among the buttons.
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        // With autoDefault off, a focused button does not take over as default, so Enter keeps
        // going to cmdOK.
        EXPECT_FALSE(b->autoDefault());
        EXPECT_EQ(b->isDefault(), b->objectName() == QLatin1String("cmdOK"));
    }
}
} // namespace

// ---- alarm options ----

TEST(AlarmOptions, WindowControlsMenuAndFocusOrder) {
    Harness h;
    MainWindow& f = h.startWithZone();
    // Everything is checked while the dialog is up, because it is hidden once the script has
    // pressed Escape.
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Alarm Options"));
        EXPECT_EQ(d.parentWidget(), &f);
        // The dialog is placed at fixed twip coordinates, 4515 across and 4080 down, converted to
        // pixels.
        EXPECT_EQ(d.pos(), QPoint(px(4515), px(4080)));
        expectFixedDialogFrame(&d);

        struct Case {
            QWidget* w;
            QString text;
        } cases[] = {
            {named<QLabel>(d, "Label1"), QStringLiteral("Select an ID Reminder and a WWV Alarm.")},
            {named<QPushButton>(d, "cmdSelectID"), QStringLiteral("ID Reminder")},
            {named<QLabel>(d, "lblID"), kDefaultShown},
            {named<QPushButton>(d, "cmdTestID"), QStringLiteral("Test ID")},
            {named<QPushButton>(d, "cmdSelectWWV"), QStringLiteral("WWV Alarm")},
            {named<QLabel>(d, "lblWWV"), kDefaultShown},
            {named<QPushButton>(d, "cmdTestWWV"), QStringLiteral("Test WWV")},
            {named<QPushButton>(d, "cmdOK"), QStringLiteral("&OK")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.w->objectName().toStdString());
            // Labels and push buttons each declare their own text(), so each widget is cast to its
            // own type before reading it.
            if (auto* l = qobject_cast<QLabel*>(c.w)) {
                EXPECT_EQ(l->text(), c.text);
            } else {
                EXPECT_EQ(qobject_cast<QPushButton*>(c.w)->text(), c.text);
            }
        }
        // The rows as they were: the choosers on the left, the file names
        // beside them, the tests on the right, "&OK" below.
        const auto at = [&](const char* name) { return named<QWidget>(d, name)->geometry(); };
        EXPECT_LT(at("cmdSelectID").right(), at("lblID").left());
        EXPECT_LT(at("lblID").right(), at("cmdTestID").left());
        EXPECT_LT(at("cmdSelectID").bottom(), at("cmdSelectWWV").top());
        EXPECT_LT(at("cmdSelectWWV").bottom(), at("cmdOK").top());
        // The ID file label is at least 2895 twips wide, leaving room for a file name beside its
        // chooser.
        EXPECT_GE(at("lblID").width(), px(2895));
        // All three labels share blue, bold, 9.75-point Times New Roman.
        for (QLabel* l : {named<QLabel>(d, "Label1"), named<QLabel>(d, "lblID"), named<QLabel>(d, "lblWWV")}) {
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            EXPECT_TRUE(l->font().bold());
            EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 9.75);
            EXPECT_EQ(l->font().families().value(0), QStringLiteral("Times New Roman"));
        }
        // Only the two file name labels are drawn with a box.
        EXPECT_EQ(named<QLabel>(d, "Label1")->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(named<QLabel>(d, "lblID")->frameShape(), QFrame::Box);
        EXPECT_EQ(named<QLabel>(d, "lblWWV")->frameShape(), QFrame::Box);
        EXPECT_TRUE(named<QLabel>(d, "lblID")->alignment() & Qt::AlignLeft);

        // Six names starting from the first chooser: all five buttons in tab order, then back to
        // the start.
        EXPECT_EQ(focusChain(named<QPushButton>(d, "cmdSelectID"), 6),
                  (QStringList{"cmdSelectID", "cmdSelectWWV", "cmdOK", "cmdTestID", "cmdTestWWV", "cmdSelectID"}));

        // The menu bar has one top entry, File, which holds an Open submenu and then Exit.
        ASSERT_EQ(named<QMenuBar>(d, "menuBar")->actions().size(), 1);
        EXPECT_EQ(named<QMenu>(d, "mnuFile")->title(), QStringLiteral("&File"));
        ASSERT_EQ(named<QMenu>(d, "mnuFile")->actions().size(), 2);
        EXPECT_EQ(named<QMenu>(d, "mnuFile")->actions().at(0)->menu(), named<QMenu>(d, "mnuOpen"));
        EXPECT_EQ(named<QMenu>(d, "mnuOpen")->title(), QStringLiteral("&Open"));
        EXPECT_EQ(named<QMenu>(d, "mnuFile")->actions().at(1), named<QAction>(d, "mnuExit"));
        EXPECT_EQ(named<QAction>(d, "mnuExit")->text(), QStringLiteral("E&xit"));
        EXPECT_EQ(named<QMenu>(d, "mnuOpen")->actions(), (QList<QAction*>{named<QAction>(d, "mnuItemID"), named<QAction>(d, "mnuItemWWV")}));
        EXPECT_EQ(named<QAction>(d, "mnuItemID")->text(), QStringLiteral("&ID Alarm"));
        EXPECT_EQ(named<QAction>(d, "mnuItemWWV")->text(), QStringLiteral("&WWV Alarm"));
        // None of the three menu commands has a keyboard shortcut.
        for (QAction* a : {named<QAction>(d, "mnuItemID"), named<QAction>(d, "mnuItemWWV"), named<QAction>(d, "mnuExit")})
            EXPECT_TRUE(a->shortcut().isEmpty());

        // Escape leaves the dialog as "&OK" does.
        QTest::keyClick(&d, Qt::Key_Escape);
        // Escape hides the dialog without destroying it.
        EXPECT_FALSE(d.isVisible());
    });
    // The dialog was shown modally once, recorded by its object name.
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("frmAlarmOpts")}));
}

// Choosing a file stores the reported name and turns the prompt into its
// text after a choice; a second choice replaces the name. Both ways in (the
// button and File > Open) behave alike.
TEST(AlarmOptions, ChoosingAFileByButtonOrMenu) {
    struct Case {
        const char* name;
        AlarmKind alarm;
        bool byMenu;
    } cases[] = {
        {"ID button", AlarmKind::Reminder, false},
        {"ID menu", AlarmKind::Reminder, true},
        {"WWV button", AlarmKind::Announcement, false},
        {"WWV menu", AlarmKind::Announcement, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.startWithZone();
        // id picks which alarm's getters, buttons, label and menu item the case uses.
        const bool id = c.alarm == AlarmKind::Reminder;
        auto chosenFile = [&] { return id ? h.model().reminderSoundFile() : h.model().announcementSoundFile(); };
        auto otherFile = [&] { return id ? h.model().announcementSoundFile() : h.model().reminderSoundFile(); };
        // Two answers, one for each choice; the second replaces the first.
        h.dialogs.answers = {chosen(QStringLiteral("/sounds/first.wav")), chosen(QStringLiteral("/sounds/second.wav"))};
        alarmSettings(h, [&](AlarmOptionsDialog& d) {
            auto choose = [&] {
                if (c.byMenu)
                    (id ? named<QAction>(d, "mnuItemID") : named<QAction>(d, "mnuItemWWV"))->trigger();
                else
                    QTest::mouseClick(id ? named<QPushButton>(d, "cmdSelectID") : named<QPushButton>(d, "cmdSelectWWV"), Qt::LeftButton);
            };
            // label belongs to the chosen alarm, while other must stay on the default sound
            // throughout.
            QLabel* label = id ? named<QLabel>(d, "lblID") : named<QLabel>(d, "lblWWV");
            QLabel* other = id ? named<QLabel>(d, "lblWWV") : named<QLabel>(d, "lblID");
            choose();
            EXPECT_EQ(chosenFile(), QStringLiteral("/sounds/first.wav"));
            // The label shows the file's bare name with "(not found)", since nothing exists at
            // that path; the full path goes into the tool tip.
            EXPECT_EQ(label->text(), QStringLiteral("first.wav (not found)"));
            EXPECT_EQ(label->toolTip(), QStringLiteral("/sounds/first.wav"));
            choose();
            EXPECT_EQ(chosenFile(), QStringLiteral("/sounds/second.wav"));
            EXPECT_EQ(label->text(), QStringLiteral("second.wav (not found)"));
            EXPECT_EQ(other->text(), kDefaultShown);
            EXPECT_EQ(otherFile(), QStringLiteral("default.wav"));
        });
        // Both choosers opened with the sound filter, whichever way they were reached.
        EXPECT_EQ(h.dialogs.log,
                  (std::vector<QString>{QStringLiteral("open:") + kSoundFilter, QStringLiteral("open:") + kSoundFilter}));
        // Nothing reaches the store before a save point.
        EXPECT_FALSE(h.hasStored(QStringLiteral("IDAlarm")));
        EXPECT_FALSE(h.hasStored(QStringLiteral("WWVAlarm")));
    }
}

// A cancelled chooser keeps the alarm's sound and what its label says.
TEST(AlarmOptions, CancelKeepsThePathAndTheLabel) {
    Harness h;
    h.startWithZone();
    // Three answers for three choosers: the first click cancels, the second accepts, and the menu
    // item cancels.
    h.dialogs.answers = {cancelled(), chosen(QStringLiteral("/sounds/id.wav")), cancelled()};
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
        EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("default.wav"));
        EXPECT_EQ(named<QLabel>(d, "lblID")->text(), kDefaultShown);
        // This accepted pick sets the sound, which the cancelled menu pick that follows must keep.
        QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
        named<QAction>(d, "mnuItemID")->trigger();
        EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("/sounds/id.wav"));
        EXPECT_EQ(named<QLabel>(d, "lblID")->text(), QStringLiteral("id.wav (not found)"));
    });
    // Each of the three actions opened exactly one chooser.
    EXPECT_EQ(h.dialogs.log.size(), 3u);
}

// The chooser opens where the alarm's current sound lies, and in the home
// folder for the default sound (among the program's own files) or a sound
// whose folder is gone.
TEST(AlarmOptions, ChooserOpensInTheFolderOfTheCurrentSound) {
    // A user folder outside the program's own files.
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QString sounds = QDir(user.path()).absoluteFilePath(QStringLiteral("sounds"));
    ASSERT_TRUE(QDir().mkpath(sounds));
    // Creates an empty beep.wav; the temporary QFile closes it when destroyed at the end of the
    // statement.
    QFile(sounds + QStringLiteral("/beep.wav")).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        QString alarm;
        QString folder;
    };
    // Each case sets both alarms to the same sound, so both choosers are expected to start in the
    // same folder.
    const Case cases[] = {
        {"the default sound", QStringLiteral("default.wav"), QDir::homePath()},
        {"a bare name in the program's folder", QStringLiteral("other.wav"), QDir::homePath()},
        {"a sound in the user's folder", sounds + QStringLiteral("/beep.wav"), sounds},
        {"a missing sound in an existing folder", sounds + QStringLiteral("/gone.wav"), sounds},
        {"a sound whose folder is gone", user.path() + QStringLiteral("/gone/beep.wav"), QDir::homePath()},
        {"no sound at all", QString(), QDir::homePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.startWithZone();
        h.model().setReminderSoundFile(c.alarm);
        h.model().setAnnouncementSoundFile(c.alarm);
        alarmSettings(h, [](AlarmOptionsDialog& d) {
            QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
            named<QAction>(d, "mnuItemWWV")->trigger();
        });
        // openFolders records the folder each chooser started in, one entry per chooser.
        EXPECT_EQ(h.dialogs.openFolders, (std::vector<QString>{c.folder, c.folder}));
    }

    // Once a sound is chosen, the next chooser for that alarm opens beside it.
    Harness h;
    h.startWithZone();
    // Only one answer, so the first ID chooser picks beep.wav.
    h.dialogs.answers = {chosen(sounds + QStringLiteral("/beep.wav"))};
    alarmSettings(h, [](AlarmOptionsDialog& d) {
        QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(d, "cmdSelectWWV"), Qt::LeftButton);
    });
    // The first ID chooser starts at home for the default sound, the second beside beep.wav, and
    // the WWV chooser at home because its sound is still the default.
    EXPECT_EQ(h.dialogs.openFolders, (std::vector<QString>{QDir::homePath(), sounds, QDir::homePath()}));
}

// The ways out of the dialog and what the next "Alarm Settings" shows.
TEST(AlarmOptions, LeavingAndOpeningAgain) {
    // writesKeys: IDAlarm and WWVAlarm reach the store when the dialog is left. promptsBack: the
    // dialog is unloaded and destroyed, so the next command makes a new one. OK writes nothing and
    // keeps the dialog, Exit writes and keeps it, and the close box writes and destroys it.
    struct Case {
        const char* name;
        std::function<void(AlarmOptionsDialog&)> leave;
        bool writesKeys;
        bool promptsBack; // a new dialog was created
    } cases[] = {
        {"OK", [](AlarmOptionsDialog& d) { QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton); }, false, false},
        {"File > Exit", [](AlarmOptionsDialog& d) { named<QAction>(d, "mnuExit")->trigger(); }, true, false},
        {"close box", [](AlarmOptionsDialog& d) { d.close(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        // Two answers, one for each chooser clicked below.
        h.dialogs.answers = {chosen(QStringLiteral("/s/id.wav")), chosen(QStringLiteral("/s/wwv.wav"))};
        // This QPointer goes null once the dialog is destroyed, which is checked after
        // flushDeletes.
        QPointer<AlarmOptionsDialog> first;
        bool unloaded = false;
        alarmSettings(h, [&](AlarmOptionsDialog& d) {
            first = &d;
            // The test expects unloaded only when the dialog is closed for good.
            QObject::connect(&d, &FixedDialog::unloaded, [&unloaded] { unloaded = true; });
            QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(d, "cmdSelectWWV"), Qt::LeftButton);
            c.leave(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(h.hasStored(QStringLiteral("IDAlarm")), c.writesKeys);
        if (c.writesKeys) {
            EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/s/id.wav"));
            EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("/s/wwv.wav"));
        }
        // Unloaded (closed for good) only by the close box.
        EXPECT_EQ(unloaded, c.promptsBack);
        flushDeletes();
        // Only the close box case frees the first dialog; in the other cases it stays a hidden
        // child of the main window.
        EXPECT_EQ(first.isNull(), c.promptsBack);
        EXPECT_EQ(f.findChild<AlarmOptionsDialog*>() == nullptr, c.promptsBack);

        alarmSettings(h, [&](AlarmOptionsDialog& d) {
            // OK and Exit reuse the hidden dialog; after the close box a new one is shown.
            EXPECT_EQ(&d == first.data(), !c.promptsBack);
            // New or kept, the dialog names the sounds chosen.
            EXPECT_EQ(named<QLabel>(d, "lblID")->text(), QStringLiteral("id.wav (not found)"));
            EXPECT_EQ(named<QLabel>(d, "lblWWV")->text(), QStringLiteral("wwv.wav (not found)"));
        });
        // The chosen sounds stay chosen however the dialog was left.
        EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("/s/id.wav"));
        EXPECT_EQ(h.model().announcementSoundFile(), QStringLiteral("/s/wwv.wav"));
    }
}

// "&OK" hides the dialog and leaves it loaded: the main window's shut-down
// (Exit, or its close box) then closes it, and its close handling saves the
// sounds chosen in it.
TEST(AlarmOptions, SoundsChosenBeforeOkAreSavedAtShutDown) {
    struct Case {
        const char* name;
        bool exitCommand;
    } cases[] = {{"F8", true}, {"close box", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        h.dialogs.answers = {chosen(QStringLiteral("/s/new-id.wav"))};
        alarmSettings(h, [](AlarmOptionsDialog& d) {
            QTest::mouseClick(named<QPushButton>(d, "cmdSelectID"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        });
        // Deferred deletes are run first, so a dialog still found afterwards is truly kept and not
        // just waiting to be deleted.
        flushDeletes();
        AlarmOptionsDialog* loaded = f.findChild<AlarmOptionsDialog*>();
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(loaded->isVisible());
        EXPECT_EQ(named<QLabel>(*loaded, "lblID")->text(), QStringLiteral("new-id.wav (not found)"));
        // OK alone writes nothing.
        EXPECT_FALSE(h.hasStored(QStringLiteral("IDAlarm")));
        if (c.exitCommand) {
            // The key shortcut is matched only in the active window, so the main window is made
            // active before F8.
            QApplication::setActiveWindow(&f);
            QTest::keyClick(&f, Qt::Key_F8);
        } else {
            f.close();
        }
        // The program ends exactly once, by either route.
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/s/new-id.wav"));
        // The WWV key is written as well, holding the default sound that was never changed.
        EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("default.wav"));
    }
}

TEST(AlarmOptions, ExitWritesBothKeysEvenWhenNothingChanged) {
    Harness h;
    // An IDAlarm entry is in the store before the program starts.
    h.store(QStringLiteral("IDAlarm"), QString());
    MainWindow& f = h.startWithZone();
    // F6 opens the dialog from the main window.
    h.windows.scripts.push_back([](QWidget* w) { named<QAction>(*w, "mnuExit")->trigger(); });
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F6);
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("frmAlarmOpts")}));
    // Exit writes both sounds as the dialog holds them, so the pre-stored entry is replaced by
    // default.wav.
    EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("default.wav"));
    EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("default.wav"));
}

// A test plays the alarm's sound as it stands, with the testing caption up
// for the whole sound and "Alarm Options" again afterwards.
TEST(AlarmOptions, TestButtonsPlayTheSoundUnderTheTestingCaption) {
    struct Case {
        const char* button;
        // A pointer to the ClockModel setter for the case's alarm, called on the harness's model.
        void (ClockModel::*setFile)(const QString&);
        const char* path;
        const char* caption;
    } cases[] = {
        {"cmdTestID", &ClockModel::setReminderSoundFile, "/s/id.wav", "Testing ID Alarm!"},
        {"cmdTestWWV", &ClockModel::setAnnouncementSoundFile, "/s/wwv.wav", "Testing WWV Alarm!"},
        {"cmdTestID", &ClockModel::setReminderSoundFile, "default.wav", "Testing ID Alarm!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.path);
        Harness h;
        MainWindow& f = h.startWithZone();
        (h.model().*c.setFile)(QString::fromLatin1(c.path));
        // Harness clock time before the dialog opens; the sound must start at this time, before
        // any runFor.
        const QDateTime before = h.clock.now();
        alarmSettings(h, [&](AlarmOptionsDialog& d) {
            // The sound fake reads the caption from this dialog while playing, which fills
            // played[0].title.
            h.sound.titleSource = &d;
            QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.caption)) << "the sound plays";
            // Another test while it plays is not a second sound.
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdTestWWV")), Qt::LeftButton);
            // 10 ms before the sound ends the caption must still show; 20 ms later, past the end,
            // it must be back to "Alarm Options".
            h.runFor(h.sound.lengthMs - 10);
            EXPECT_EQ(d.windowTitle(), QString::fromLatin1(c.caption)) << "the caption went before the sound";
            h.runFor(20);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Alarm Options"));
            EXPECT_TRUE(d.isVisible());
        });
        ASSERT_EQ(h.sound.played.size(), 1u);
        EXPECT_EQ(h.sound.played[0].path, QString::fromLatin1(c.path));
        EXPECT_EQ(h.sound.played[0].title, QString::fromLatin1(c.caption));
        EXPECT_EQ(h.sound.played[0].at, before);
        // A test sound does not touch the main window's title.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    }
}

// Shut-down closes the other windows in the order AlarmOptionsDialog, ZoneDialog,
// AboutDialog, ReadMeViewer (then the help window), passing over those never opened
// (the zone dialog too, which is made when first shown); the alarm options dialog
// saves the alarm files as it goes.
TEST(AlarmOptions, ShutDownUnloadsTheOtherWindowsInOrder) {
    // exitCommand chooses the Exit command over the main window's close box. order is the expected
    // sequence of windows closed, by object name. alarmKeysWritten says whether IDAlarm ends up in
    // the store.
    struct Case {
        const char* name;
        bool exitCommand;
        bool openAll;
        std::vector<QString> order;
        bool alarmKeysWritten;
    } cases[] = {
        {"close, all open", false, true, {"frmAlarmOpts", "frmTZone", "FormAbout", "frmHelp", "HelpViewer"}, true},
        {"Exit, all open", true, true, {"frmAlarmOpts", "frmTZone", "FormAbout", "frmHelp", "HelpViewer"}, true},
        {"Exit, none opened", true, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        // A non-default sound, so a written IDAlarm entry can be told apart from a default one.
        h.model().setReminderSoundFile(QStringLiteral("/s/id.wav"));
        if (c.openAll) {
            alarmSettings(h);
            action(f, "mnuItemTimeZone")->trigger();
            action(f, "mnuItemAbout")->trigger();
            action(f, "mnuReadMe")->trigger();
            // The help window is opened from a file rather than by a menu command.
            HelpViewer::showHelpFile(&f, h.dir.filePath(QStringLiteral("Lumetick.hlp")));
        }
        std::vector<QString> order;
        // Logs each watched window's object name when it gets a Close event; returning false lets
        // the close go ahead.
        struct Recorder : QObject {
            std::vector<QString>* order;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Close)
                    order->push_back(o->objectName());
                return false;
            }
        } recorder;
        recorder.order = &order;
        std::vector<QPointer<QWidget>> windows;
        // Only direct children that are top-level windows are watched; menus are skipped because a
        // popup menu counts as a window too.
        for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isWindow() || qobject_cast<QMenu*>(w))
                continue;
            windows.emplace_back(w);
            // The zone dialog is logged under "frmTZone" when it is destroyed, not on a Close
            // event.
            if (qobject_cast<ZoneDialog*>(w))
                QObject::connect(w, &QObject::destroyed, [&order] { order.push_back(QStringLiteral("frmTZone")); });
            else
                w->installEventFilter(&recorder);
        }
        if (c.exitCommand)
            action(f, "mnuItemExit")->trigger();
        else
            f.close();
        // With nothing opened, no window closes at all and the order stays empty.
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(h.hasStored(QStringLiteral("IDAlarm")), c.alarmKeysWritten);
        if (c.alarmKeysWritten) {
            EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/s/id.wav"));
        }
        // The program ends once, in every case.
        EXPECT_EQ(h.windows.endCount, 1);
        flushDeletes();
        // After shut-down and the deferred deletes, every watched window has been destroyed.
        for (const QPointer<QWidget>& w : windows)
            EXPECT_TRUE(w.isNull());
        EXPECT_EQ(f.findChild<AlarmOptionsDialog*>(), nullptr);
        EXPECT_EQ(f.findChild<AboutDialog*>(), nullptr);
        EXPECT_EQ(f.findChild<ReadMeViewer*>(), nullptr);
    }
}

// ---- About box ----

// In a native Wayland session the box says what the session cannot offer,
// in a paragraph of its own above the OK button; elsewhere it says nothing
// of it.
TEST(AboutBox, NamesWhatAWaylandSessionCannotOffer) {
    // Each session type runs in a fresh harness; windows.wayland tells the harness which kind of
    // session to report.
    for (bool wayland : {false, true}) {
        SCOPED_TRACE(wayland ? "Wayland" : "X11");
        Harness h;
        h.windows.wayland = wayland;
        MainWindow& f = h.startWithZone();
        bool shown = false;
        h.windows.scripts.push_back([&](QWidget* w) {
            auto* d = qobject_cast<AboutDialog*>(w);
            ASSERT_NE(d, nullptr);
            shown = true;
            auto* note = d->findChild<QLabel*>(QStringLiteral("lblSession"));
            if (!wayland) {
                // Outside Wayland the note label is not created at all.
                EXPECT_EQ(note, nullptr);
                return;
            }
            ASSERT_NE(note, nullptr);
            // Each listed phrase must appear somewhere in the note.
            for (const char* feature : {"always on top", "second start", "position", "minimized", "flash"})
                EXPECT_TRUE(note->text().contains(QLatin1String(feature))) << feature;
            EXPECT_TRUE(note->isVisibleTo(d));
            EXPECT_TRUE(note->wordWrap());
            // heightForWidth at the label's width gives the height the wrapped text needs; needing
            // no more than the actual height means no text is cut off.
            EXPECT_LE(note->heightForWidth(note->width()), note->height());
            // Below the terms, above the button, and all inside the box.
            const QRect terms = named<QLabel>(*d, "Label3")->geometry();
            const QRect ok = named<QPushButton>(*d, "cmdOK")->geometry();
            // The note starts at or below the terms label and ends above the OK button.
            EXPECT_GE(note->geometry().top(), terms.bottom());
            EXPECT_LT(note->geometry().bottom(), ok.top());
            EXPECT_TRUE(named<QWidget>(*d, "clientArea")->rect().contains(ok));
        });
        action(f, "mnuItemAbout")->trigger();
        EXPECT_TRUE(shown);
    }
}

TEST(AboutBox, ShowsNameVersionParagraphRuleAndOk) {
    Harness h;
    MainWindow& f = h.startWithZone();
    // Kept so the box shown by later commands can be compared with this one.
    QPointer<AboutDialog> first;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto* d = qobject_cast<AboutDialog*>(w);
        ASSERT_NE(d, nullptr);
        first = d;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("About Lumetick"));
        // The client area is 5175 by 3480 twips, converted to pixels.
        EXPECT_EQ(named<QWidget>(*d, "clientArea")->size(), QSize(px(5175), px(3480)));
        EXPECT_EQ(d->pos(), QPoint(px(5100), px(3795)));
        expectFixedDialogFrame(d);
        EXPECT_EQ(named<QLabel>(*d, "Label1")->text(), QStringLiteral("Lumetick"));
        EXPECT_EQ(named<QLabel>(*d, "Label1")->font().pointSizeF(), 18);
        EXPECT_TRUE(named<QLabel>(*d, "Label1")->font().bold());
        EXPECT_EQ(named<QLabel>(*d, "Label1")->font().families().value(0), QStringLiteral("MS Sans Serif"));
        EXPECT_TRUE(named<QLabel>(*d, "Label1")->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(named<QLabel>(*d, "lblVersion")->text(), QStringLiteral("Version 1.22"));
        EXPECT_EQ(named<QPushButton>(*d, "cmdOK")->text(), QStringLiteral("&OK"));
        struct Case {
            QWidget* w;
            QRect geometry;
        } cases[] = {
            {named<QLabel>(*d, "Image1"), twipsRect(960, 120, 480, 480)},      {named<QLabel>(*d, "Label1"), twipsRect(1440, 120, 2415, 495)},
            {named<QLabel>(*d, "lblVersion"), twipsRect(840, 720, 1455, 255)}, {named<QLabel>(*d, "Image2"), twipsRect(120, 1080, 480, 480)},
            {named<QLabel>(*d, "Label2"), twipsRect(840, 1080, 4095, 975)},    {named<QLabel>(*d, "Label3"), twipsRect(240, 2280, 4695, 615)},
            {named<QPushButton>(*d, "cmdOK"), twipsRect(2160, 3000, 855, 375)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.w->objectName().toStdString());
            EXPECT_EQ(c.w->geometry(), c.geometry);
        }
        // Both icons hold 32 x 32 pictures.
        for (QLabel* img : {named<QLabel>(*d, "Image1"), named<QLabel>(*d, "Image2")})
            EXPECT_EQ(img->pixmap().size(), QSize(32, 32));
        // The rule runs across the box at 2160 twips.
        EXPECT_EQ(named<QFrame>(*d, "Line1")->frameShape(), QFrame::HLine);
        // The rule spans 120 to 5040 twips across, inside the 5175-twip client area.
        EXPECT_EQ(named<QFrame>(*d, "Line1")->geometry().left(), px(120));
        EXPECT_EQ(named<QFrame>(*d, "Line1")->geometry().right(), px(5040));
        // A point 2000 twips across and 2160 down must fall on the rule.
        EXPECT_TRUE(named<QFrame>(*d, "Line1")->geometry().contains(px(2000), px(2160)));
        // The paragraph names the program, no person and no address, asks
        // for comments through the issue tracker, and fits its label.
        const QString about = named<QLabel>(*d, "Label2")->text();
        EXPECT_TRUE(about.contains(QStringLiteral("amateur-radio")));
        EXPECT_TRUE(about.contains(QStringLiteral("issue tracker")));
        EXPECT_FALSE(about.contains(u'@'));
        // The paragraph holds exactly three full stops.
        EXPECT_EQ(about.count(u'.'), 3);
        for (QLabel* l : {named<QLabel>(*d, "Label2"), named<QLabel>(*d, "Label3")}) {
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_TRUE(l->wordWrap());
            // Both wrapped labels must fit their text, checked the same way as the session note.
            EXPECT_LE(l->heightForWidth(l->width()), l->height());
        }
        QTest::mouseClick(named<QPushButton>(*d, "cmdOK"), Qt::LeftButton);
        // OK hides the box.
        EXPECT_FALSE(d->isVisible());
    });
    action(f, "mnuItemAbout")->trigger();
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("FormAbout")}));
    // OK hides: the same box comes back. The close box unloads and destroys it.
    bool unloaded = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        // The second command shows the same box that OK hid.
        EXPECT_EQ(w, first.data());
        QObject::connect(first.data(), &FixedDialog::unloaded, [&unloaded] { unloaded = true; });
        // Closing the box unloads it, which the connected flag records.
        w->close();
    });
    action(f, "mnuItemAbout")->trigger();
    EXPECT_TRUE(unloaded);
    flushDeletes();
    // The deferred delete has destroyed the first box.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(f.findChild<AboutDialog*>(), nullptr);
    QPointer<QWidget> second;
    h.windows.scripts.push_back([&](QWidget* w) {
        EXPECT_NE(w, nullptr);
        second = w;
    });
    // A third command makes a new box, because the first one was destroyed.
    action(f, "mnuItemAbout")->trigger();
    ASSERT_NE(f.findChild<AboutDialog*>(), nullptr);
    EXPECT_EQ(f.findChild<AboutDialog*>(), second.data());
}

// ---- the real standard dialogs ----

namespace {
// Acts on the modal dialog that the next call opens, once it is up.
template <class D>
void whenModalOpens(std::function<void(D*)> act) {
    // A zero-delay timer fires once an event loop runs, which happens inside the dialog's own
    // modal loop. Call this before the blocking call that opens the dialog.
    QTimer::singleShot(0, [act] {
        // The active modal widget is then the dialog; ASSERT_NE leaves only this lambda if some
        // other type is up.
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
}
} // namespace

TEST(CommonDialogs, FilterTextsInQtForm) {
    struct Case {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"WavFiles (*.wav) | *.wav", "WavFiles (*.wav)"},
        {"Sound Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3) | *.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3",
         "Sound Files (*.wav *.flac *.ogg *.oga *.opus *.mp3)"},
        {"Picture Files (*.bmp;*.jpg;*.gif) | *.bmp;*.jpg;*.gif", "Picture Files (*.bmp *.jpg *.gif)"},
        {"Text|*.txt", "Text (*.txt)"},
    };
    // Semicolons in the patterns become spaces and the part after "|" is dropped; a bare
    // description such as "Text|*.txt" gets its patterns added in parentheses.
    for (const Case& c : cases)
        EXPECT_EQ(CommonDialogs::qtFilter(QString::fromLatin1(c.filter)), QString::fromLatin1(c.qt)) << c.filter;
}

// The colour dialog opens on the colour it is given and reports the colour
// chosen; opened again on that colour and cancelled, it reports nothing.
TEST(CommonDialogs, ColourDialogOpensOnTheGivenColourAndReportsNothingOnCancel) {
    QWidget owner;
    // QtCommonDialogs opens the real Qt dialogs rather than the harness's scripted ones.
    QtCommonDialogs dialogs;
    QColor opened;
    // Records the colour the dialog opened on, then accepts a different one.
    whenModalOpens<QColorDialog>([&](QColorDialog* d) {
        opened = d->currentColor();
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    const std::optional<OleColor> picked = dialogs.pickColor(&owner, 0x00336699); // red 0x99, green 0x66, blue 0x33
    EXPECT_EQ(opened, QColor(0x99, 0x66, 0x33));
    ASSERT_TRUE(picked.has_value());
    // The chosen QColor comes back as the OleColor of the same red, green and blue.
    EXPECT_EQ(*picked, rgbColor(10, 20, 30));

    // The second round opens on the colour just picked, changes it, then cancels.
    whenModalOpens<QColorDialog>([&](QColorDialog* d) {
        opened = d->currentColor();
        d->setCurrentColor(QColor(200, 0, 0));
        d->reject();
    });
    // A rejected dialog reports nothing, even though its current colour was changed.
    EXPECT_EQ(dialogs.pickColor(&owner, *picked), std::nullopt);
    EXPECT_EQ(opened, QColor(10, 20, 30));
}

// Given the current folder (as the background picture command gives it), the
// file dialog starts there with the filter, and reports the file chosen; a
// cancel reports nothing.
TEST(CommonDialogs, FileDialogStartsInTheCurrentFolderWithTheFilter) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("beep.wav"))).open(QIODevice::WriteOnly);
    // The current folder is changed for this test and restored at its end.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QWidget owner;
    QtCommonDialogs dialogs;
    QString startFolder;
    QStringList filters;
    whenModalOpens<QFileDialog>([&](QFileDialog* d) {
        startFolder = d->directory().absolutePath();
        filters = d->nameFilters();
        // Selecting the full path chooses beep.wav.
        d->selectFile(dir.filePath(QStringLiteral("beep.wav")));
        static_cast<QDialog*>(d)->accept();
    });
    const std::optional<QString> file = dialogs.pickFile(&owner, kWavFilter, QDir::currentPath());
    EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath());
    // Only the Qt form of the filter reaches the dialog.
    EXPECT_EQ(filters, QStringList{QStringLiteral("WavFiles (*.wav)")});
    EXPECT_EQ(file, std::optional<QString>(dir.filePath(QStringLiteral("beep.wav"))));

    whenModalOpens<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_EQ(dialogs.pickFile(&owner, kWavFilter, QDir::currentPath()), std::nullopt);
    QDir::setCurrent(oldCurrent);
}

// A folder other than the current one: the dialog starts in that folder.
TEST(CommonDialogs, FileDialogStartsInTheGivenFolder) {
    // Two folders: one is made current and the other is passed in, and the dialog must start in
    // the one passed in.
    QTemporaryDir current, init;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(current.path());
    QWidget owner;
    QtCommonDialogs dialogs;
    QString startFolder;
    whenModalOpens<QFileDialog>([&](QFileDialog* d) {
        startFolder = d->directory().absolutePath();
        static_cast<QDialog*>(d)->reject();
    });
    EXPECT_EQ(dialogs.pickFile(&owner, kWavFilter, init.path()), std::nullopt);
    EXPECT_EQ(startFolder, QDir(init.path()).absolutePath());
    QDir::setCurrent(oldCurrent);
}
// The owner goes while its dialog is open (the session ends under it): the
// dialog goes with it and reports nothing, even after a choice was made.
TEST(CommonDialogs, ADialogWhoseOwnerGoesReportsNothing) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("beep.wav"))).open(QIODevice::WriteOnly);
    QtCommonDialogs dialogs;
    {
        SCOPED_TRACE("colour");
        // The owner lives on the heap so the script can delete it while the dialog is open.
        auto* owner = new QWidget;
        QPointer<QColorDialog> shown;
        whenModalOpens<QColorDialog>([&](QColorDialog* d) {
            shown = d;
            d->setCurrentColor(QColor(10, 20, 30));
            // Deleting the owner destroys its child dialog too, which ends the modal loop.
            delete owner;
        });
        // Reports nothing, even though a colour was set before the owner went.
        EXPECT_EQ(dialogs.pickColor(owner, 0x00336699), std::nullopt);
        // The QPointer confirms the dialog itself was destroyed.
        EXPECT_TRUE(shown.isNull());
    }
    {
        SCOPED_TRACE("open");
        auto* owner = new QWidget;
        QPointer<QFileDialog> shown;
        whenModalOpens<QFileDialog>([&](QFileDialog* d) {
            shown = d;
            // A file is selected before the owner goes, yet pickFile still reports nothing.
            d->selectFile(dir.filePath(QStringLiteral("beep.wav")));
            delete owner;
        });
        EXPECT_EQ(dialogs.pickFile(owner, kWavFilter, dir.path()), std::nullopt);
        EXPECT_TRUE(shown.isNull());
    }
}
