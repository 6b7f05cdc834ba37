// The alarm options dialog, the About box, the common-dialog component and
// the unloading of the other windows at shut-down.
#include "support/TestPlatform.h"

#include "dialogs/FormAbout.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/frmAlarmOpts.h"
#include "dialogs/frmHelp.h"
#include "platform/QtCommonDialog.h"
#include "platform/Twips.h"
#include "zones/ZoneDialog.h"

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
const QString kIdPrompt = QStringLiteral("Please select an ID alarm file.");
const QString kWwvPrompt = QStringLiteral("Please select a WWV alarm file.");
const QString kIdSelected = QStringLiteral("ID Alarm Selected");
const QString kWwvSelected = QStringLiteral("WWV Alarm Selected");
const QString kWavFilter = QStringLiteral("WavFiles (*.wav) | *.wav");

int px(int twips) { return twipsToPixels(twips, 96.0); }
QRect twipsRect(int l, int t, int w, int h) { return QRect(px(l), px(t), px(w), px(h)); }

DialogAnswer chosen(const QString& file) { return DialogAnswer{true, 0, file}; }
DialogAnswer cancelled() { return DialogAnswer{false, 0, {}}; }

// Opens the alarm options dialog from the main window's menu; `script` runs
// while it is shown, as the user would act in it.
void alarmSettings(Harness& h, std::function<void(frmAlarmOpts&)> script = {}) {
    h.windows.scripts.push_back([script](QWidget* w) {
        auto* d = qobject_cast<frmAlarmOpts*>(w);
        ASSERT_NE(d, nullptr);
        if (script)
            script(*d);
    });
    h.form->mnuItemAlarmSettings->trigger();
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The focus chain from `first`, as far as it goes through `widgets`.
QStringList focusChain(QWidget* first, int count) {
    QStringList names;
    QWidget* w = first;
    for (int i = 0; i < count; ++i) {
        names << w->objectName();
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !qobject_cast<QPushButton*>(w));
    }
    return names;
}

void expectFixedDialogFrame(QWidget* w) {
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}))
        << "16 and 32 pixels, each also drawn at 1.5 and 2 times for scaled screens";
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
    }
}
} // namespace

// ---- alarm options ----

TEST(AlarmOptions, WindowControlsMenuAndFocusOrder) {
    Harness h;
    Form1& f = h.startWithZone();
    alarmSettings(h, [&](frmAlarmOpts& d) {
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Alarm Options"));
        EXPECT_EQ(d.parentWidget(), &f);
        EXPECT_EQ(d.clientArea->size(), QSize(px(5265), px(2010)));
        EXPECT_EQ(d.pos(), QPoint(px(4515), px(4080)));
        expectFixedDialogFrame(&d);

        struct Case {
            QWidget* w;
            QRect geometry;
            QString text;
        } cases[] = {
            {d.Label1, twipsRect(120, 120, 3735, 375), QStringLiteral("Select an ID Reminder and a WWV Alarm.")},
            {d.cmdSelectID, twipsRect(120, 480, 1215, 375), QStringLiteral("ID Reminder")},
            {d.lblID, twipsRect(1560, 600, 2895, 255), kIdPrompt},
            {d.cmdTestID, twipsRect(4560, 480, 615, 495), QStringLiteral("Test ID")},
            {d.cmdSelectWWV, twipsRect(120, 1080, 1215, 375), QStringLiteral("WWV Alarm")},
            {d.lblWWV, twipsRect(1560, 1200, 2895, 255), kWwvPrompt},
            {d.cmdTestWWV, twipsRect(4560, 1080, 615, 495), QStringLiteral("Test WWV")},
            {d.cmdOK, twipsRect(2040, 1560, 1215, 375), QStringLiteral("&OK")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.w->objectName().toStdString());
            EXPECT_EQ(c.w->geometry(), c.geometry);
            if (auto* l = qobject_cast<QLabel*>(c.w)) {
                EXPECT_EQ(l->text(), c.text);
            } else {
                EXPECT_EQ(qobject_cast<QPushButton*>(c.w)->text(), c.text);
            }
        }
        for (QLabel* l : {d.Label1, d.lblID, d.lblWWV}) {
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
            EXPECT_TRUE(l->font().bold());
            EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 9.75);
            EXPECT_EQ(l->font().families().value(0), QStringLiteral("Times New Roman"));
        }
        EXPECT_EQ(d.Label1->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(d.lblID->frameShape(), QFrame::Box);
        EXPECT_EQ(d.lblWWV->frameShape(), QFrame::Box);
        EXPECT_TRUE(d.lblID->alignment() & Qt::AlignLeft);

        EXPECT_EQ(focusChain(d.cmdSelectID, 6),
                  (QStringList{"cmdSelectID", "cmdSelectWWV", "cmdOK", "cmdTestID", "cmdTestWWV", "cmdSelectID"}));

        ASSERT_EQ(d.menuBar->actions().size(), 1);
        EXPECT_EQ(d.mnuFile->title(), QStringLiteral("&File"));
        ASSERT_EQ(d.mnuFile->actions().size(), 2);
        EXPECT_EQ(d.mnuFile->actions().at(0)->menu(), d.mnuOpen);
        EXPECT_EQ(d.mnuOpen->title(), QStringLiteral("&Open"));
        EXPECT_EQ(d.mnuFile->actions().at(1), d.mnuExit);
        EXPECT_EQ(d.mnuExit->text(), QStringLiteral("E&xit"));
        EXPECT_EQ(d.mnuOpen->actions(), (QList<QAction*>{d.mnuItemID, d.mnuItemWWV}));
        EXPECT_EQ(d.mnuItemID->text(), QStringLiteral("&ID Alarm"));
        EXPECT_EQ(d.mnuItemWWV->text(), QStringLiteral("&WWV Alarm"));
        for (QAction* a : {d.mnuItemID, d.mnuItemWWV, d.mnuExit})
            EXPECT_TRUE(a->shortcut().isEmpty());

        // No cancel button: Escape leaves the dialog open.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("frmAlarmOpts")}));
}

// Choosing a file stores the reported name and turns the prompt into its
// text after a choice; a second choice replaces the name. Both ways in (the
// button and File > Open) behave alike.
TEST(AlarmOptions, ChoosingAFileByButtonOrMenu) {
    struct Case {
        const char* name;
        frmAlarmOpts::Alarm alarm;
        bool byMenu;
    } cases[] = {
        {"ID button", frmAlarmOpts::IDAlarmKind, false},
        {"ID menu", frmAlarmOpts::IDAlarmKind, true},
        {"WWV button", frmAlarmOpts::WWVAlarmKind, false},
        {"WWV menu", frmAlarmOpts::WWVAlarmKind, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.startWithZone();
        const bool id = c.alarm == frmAlarmOpts::IDAlarmKind;
        QString& chosenVar = id ? h.state.IDAlarm : h.state.WWVAlarm;
        const QString& otherVar = id ? h.state.WWVAlarm : h.state.IDAlarm;
        h.dialogs.answers = {chosen(QStringLiteral("/sounds/first.wav")), chosen(QStringLiteral("/sounds/second.wav"))};
        alarmSettings(h, [&](frmAlarmOpts& d) {
            auto choose = [&] {
                if (c.byMenu)
                    (id ? d.mnuItemID : d.mnuItemWWV)->trigger();
                else
                    QTest::mouseClick(id ? d.cmdSelectID : d.cmdSelectWWV, Qt::LeftButton);
            };
            QLabel* label = id ? d.lblID : d.lblWWV;
            QLabel* other = id ? d.lblWWV : d.lblID;
            choose();
            EXPECT_EQ(chosenVar, QStringLiteral("/sounds/first.wav"));
            EXPECT_EQ(label->text(), id ? kIdSelected : kWwvSelected);
            choose();
            EXPECT_EQ(chosenVar, QStringLiteral("/sounds/second.wav"));
            EXPECT_EQ(label->text(), id ? kIdSelected : kWwvSelected);
            EXPECT_EQ(other->text(), id ? kWwvPrompt : kIdPrompt);
            EXPECT_EQ(otherVar, QStringLiteral("default.wav"));
        });
        EXPECT_EQ(h.dialogs.log, (std::vector<QString>{QStringLiteral("open:") + kWavFilter,
                                                       QStringLiteral("open:") + kWavFilter}));
        // Nothing reaches the store before a save point.
        EXPECT_FALSE(h.hasStored(QStringLiteral("IDAlarm")));
        EXPECT_FALSE(h.hasStored(QStringLiteral("WWVAlarm")));
    }
}

// A cancelled chooser keeps the alarm's sound and what its label says.
TEST(AlarmOptions, CancelKeepsThePathAndTheLabel) {
    Harness h;
    h.startWithZone();
    h.dialogs.answers = {cancelled(), chosen(QStringLiteral("/sounds/id.wav")), cancelled()};
    alarmSettings(h, [&](frmAlarmOpts& d) {
        QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
        EXPECT_EQ(h.state.IDAlarm, QStringLiteral("default.wav"));
        EXPECT_EQ(d.lblID->text(), kIdPrompt);
        QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
        d.mnuItemID->trigger();
        EXPECT_EQ(h.state.IDAlarm, QStringLiteral("/sounds/id.wav"));
        EXPECT_EQ(d.lblID->text(), kIdSelected);
    });
    EXPECT_EQ(h.dialogs.log.size(), 3u);
}

// The chooser opens where the alarm's current sound lies, and in the home
// folder for the default sound (among the program's own files) or a sound
// whose folder is gone.
TEST(AlarmOptions, ChooserOpensInTheFolderOfTheCurrentSound) {
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QString sounds = QDir(user.path()).absoluteFilePath(QStringLiteral("sounds"));
    ASSERT_TRUE(QDir().mkpath(sounds));
    QFile(sounds + QStringLiteral("/beep.wav")).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        QString alarm;
        QString folder;
    };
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
        h.state.IDAlarm = c.alarm;
        h.state.WWVAlarm = c.alarm;
        alarmSettings(h, [](frmAlarmOpts& d) {
            QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
            d.mnuItemWWV->trigger();
        });
        EXPECT_EQ(h.dialogs.openFolders, (std::vector<QString>{c.folder, c.folder}));
    }

    // Once a sound is chosen, the next chooser for that alarm opens beside it.
    Harness h;
    h.startWithZone();
    h.dialogs.answers = {chosen(sounds + QStringLiteral("/beep.wav"))};
    alarmSettings(h, [](frmAlarmOpts& d) {
        QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
        QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
        QTest::mouseClick(d.cmdSelectWWV, Qt::LeftButton);
    });
    EXPECT_EQ(h.dialogs.openFolders, (std::vector<QString>{QDir::homePath(), sounds, QDir::homePath()}));
}

// The ways out of the dialog and what the next "Alarm Settings" shows.
TEST(AlarmOptions, LeavingAndOpeningAgain) {
    struct Case {
        const char* name;
        std::function<void(frmAlarmOpts&)> leave;
        bool writesKeys;
        bool promptsBack; // a new dialog was created
    } cases[] = {
        {"OK", [](frmAlarmOpts& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); }, false, false},
        {"File > Exit", [](frmAlarmOpts& d) { d.mnuExit->trigger(); }, true, false},
        {"close box", [](frmAlarmOpts& d) { d.close(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Form1& f = h.startWithZone();
        h.dialogs.answers = {chosen(QStringLiteral("/s/id.wav")), chosen(QStringLiteral("/s/wwv.wav"))};
        QPointer<frmAlarmOpts> first;
        alarmSettings(h, [&](frmAlarmOpts& d) {
            first = &d;
            QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
            QTest::mouseClick(d.cmdSelectWWV, Qt::LeftButton);
            c.leave(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(h.hasStored(QStringLiteral("IDAlarm")), c.writesKeys);
        if (c.writesKeys) {
            EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/s/id.wav"));
            EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("/s/wwv.wav"));
        }
        EXPECT_EQ(f.alarmOptions.isNull(), c.promptsBack);
        flushDeletes();
        EXPECT_EQ(first.isNull(), c.promptsBack);

        alarmSettings(h, [&](frmAlarmOpts& d) {
            EXPECT_EQ(&d == first.data(), !c.promptsBack);
            EXPECT_EQ(d.lblID->text(), c.promptsBack ? kIdPrompt : kIdSelected);
            EXPECT_EQ(d.lblWWV->text(), c.promptsBack ? kWwvPrompt : kWwvSelected);
        });
        // The chosen sounds stay chosen however the dialog was left.
        EXPECT_EQ(h.state.IDAlarm, QStringLiteral("/s/id.wav"));
        EXPECT_EQ(h.state.WWVAlarm, QStringLiteral("/s/wwv.wav"));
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
        Form1& f = h.startWithZone();
        h.dialogs.answers = {chosen(QStringLiteral("/s/new-id.wav"))};
        alarmSettings(h, [](frmAlarmOpts& d) {
            QTest::mouseClick(d.cmdSelectID, Qt::LeftButton);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        flushDeletes();
        ASSERT_FALSE(f.alarmOptions.isNull());
        EXPECT_FALSE(f.alarmOptions->isVisible());
        EXPECT_EQ(f.alarmOptions->lblID->text(), kIdSelected);
        EXPECT_FALSE(h.hasStored(QStringLiteral("IDAlarm")));
        if (c.exitCommand) {
            QApplication::setActiveWindow(&f);
            QTest::keyClick(&f, Qt::Key_F8);
        } else {
            f.close();
        }
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/s/new-id.wav"));
        EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("default.wav"));
    }
}

TEST(AlarmOptions, ExitWritesBothKeysEvenWhenNothingChanged) {
    Harness h;
    h.store(QStringLiteral("IDAlarm"), QString());
    Form1& f = h.startWithZone();
    // F6 opens the dialog from the main window.
    h.windows.scripts.push_back([](QWidget* w) { qobject_cast<frmAlarmOpts*>(w)->mnuExit->trigger(); });
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F6);
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("frmAlarmOpts")}));
    EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("default.wav"));
    EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("default.wav"));
}

// A test plays the alarm's sound as it stands, with the testing caption up
// for the whole sound and "Alarm Options" again afterwards.
TEST(AlarmOptions, TestButtonsPlayTheSoundUnderTheTestingCaption) {
    struct Case {
        const char* button;
        QString AppState::*variable;
        const char* path;
        const char* caption;
    } cases[] = {
        {"cmdTestID", &AppState::IDAlarm, "/s/id.wav", "Testing ID Alarm!"},
        {"cmdTestWWV", &AppState::WWVAlarm, "/s/wwv.wav", "Testing WWV Alarm!"},
        {"cmdTestID", &AppState::IDAlarm, "default.wav", "Testing ID Alarm!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.path);
        Harness h;
        Form1& f = h.startWithZone();
        h.state.*c.variable = QString::fromLatin1(c.path);
        const QDateTime before = h.clock.now();
        alarmSettings(h, [&](frmAlarmOpts& d) {
            h.sound.titleSource = &d;
            QTest::mouseClick(d.findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Alarm Options"));
            EXPECT_TRUE(d.isVisible());
        });
        ASSERT_EQ(h.sound.played.size(), 1u);
        EXPECT_EQ(h.sound.played[0].path, QString::fromLatin1(c.path));
        EXPECT_EQ(h.sound.played[0].title, QString::fromLatin1(c.caption));
        EXPECT_EQ(h.sound.played[0].at, before);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    }
}

// Shut-down closes the other windows in the order frmAlarmOpts, frmTZone,
// FormAbout, frmHelp (then the help window), passing over those never opened;
// the alarm options dialog saves the alarm files as it goes.
TEST(AlarmOptions, ShutDownUnloadsTheOtherWindowsInOrder) {
    struct Case {
        const char* name;
        bool exitCommand;
        bool openAll;
        std::vector<QString> order;
        bool alarmKeysWritten;
    } cases[] = {
        {"close, all open", false, true, {"frmAlarmOpts", "frmTZone", "FormAbout", "frmHelp", "HelpViewer"}, true},
        {"Exit, all open", true, true, {"frmAlarmOpts", "frmTZone", "FormAbout", "frmHelp", "HelpViewer"}, true},
        {"Exit, none opened", true, false, {"frmTZone"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Form1& f = h.startWithZone();
        h.state.IDAlarm = QStringLiteral("/s/id.wav");
        if (c.openAll) {
            alarmSettings(h);
            f.mnuItemAbout->trigger();
            f.mnuReadMe->trigger();
            HelpViewer::showHelpFile(&f, h.dir.filePath(QStringLiteral("Lumetick.hlp")));
        }
        std::vector<QString> order;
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
        for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isWindow() || qobject_cast<QMenu*>(w))
                continue;
            windows.emplace_back(w);
            if (qobject_cast<frmTZone*>(w))
                QObject::connect(w, &QObject::destroyed, [&order] { order.push_back(QStringLiteral("frmTZone")); });
            else
                w->installEventFilter(&recorder);
        }
        if (c.exitCommand)
            f.mnuItemExit->trigger();
        else
            f.close();
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(h.hasStored(QStringLiteral("IDAlarm")), c.alarmKeysWritten);
        if (c.alarmKeysWritten) {
            EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/s/id.wav"));
        }
        EXPECT_EQ(h.windows.endCount, 1);
        flushDeletes();
        for (const QPointer<QWidget>& w : windows)
            EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(f.alarmOptions.isNull());
        EXPECT_TRUE(f.aboutBox.isNull());
        EXPECT_TRUE(f.readMeViewer.isNull());
    }
}

// ---- About box ----

TEST(AboutBox, ShowsNameVersionParagraphRuleAndOk) {
    Harness h;
    Form1& f = h.startWithZone();
    QPointer<FormAbout> first;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto* d = qobject_cast<FormAbout*>(w);
        ASSERT_NE(d, nullptr);
        first = d;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("About Lumetick"));
        EXPECT_EQ(d->clientArea->size(), QSize(px(5175), px(3480)));
        EXPECT_EQ(d->pos(), QPoint(px(5100), px(3795)));
        expectFixedDialogFrame(d);
        EXPECT_EQ(d->Label1->text(), QStringLiteral("Lumetick"));
        EXPECT_EQ(d->Label1->font().pointSizeF(), 18);
        EXPECT_TRUE(d->Label1->font().bold());
        EXPECT_EQ(d->Label1->font().families().value(0), QStringLiteral("MS Sans Serif"));
        EXPECT_TRUE(d->Label1->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(d->lblVersion->text(), QStringLiteral("Version 1.22"));
        EXPECT_EQ(d->cmdOK->text(), QStringLiteral("&OK"));
        struct Case {
            QWidget* w;
            QRect geometry;
        } cases[] = {
            {d->Image1, twipsRect(960, 120, 480, 480)},   {d->Label1, twipsRect(1440, 120, 2415, 495)},
            {d->lblVersion, twipsRect(840, 720, 1455, 255)}, {d->Image2, twipsRect(120, 1080, 480, 480)},
            {d->Label2, twipsRect(840, 1080, 4095, 975)}, {d->Label3, twipsRect(240, 2280, 4695, 615)},
            {d->cmdOK, twipsRect(2160, 3000, 855, 375)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.w->objectName().toStdString());
            EXPECT_EQ(c.w->geometry(), c.geometry);
        }
        for (QLabel* img : {d->Image1, d->Image2})
            EXPECT_EQ(img->pixmap().size(), QSize(32, 32));
        // The rule runs across the box at 2160 twips.
        EXPECT_EQ(d->Line1->frameShape(), QFrame::HLine);
        EXPECT_EQ(d->Line1->geometry().left(), px(120));
        EXPECT_EQ(d->Line1->geometry().right(), px(5040));
        EXPECT_TRUE(d->Line1->geometry().contains(px(2000), px(2160)));
        // The paragraph names the program, no person and no address, asks
        // for comments through the issue tracker, and fits its label.
        const QString about = d->Label2->text();
        EXPECT_TRUE(about.contains(QStringLiteral("amateur-radio")));
        EXPECT_TRUE(about.contains(QStringLiteral("issue tracker")));
        EXPECT_FALSE(about.contains(u'@'));
        EXPECT_EQ(about.count(u'.'), 3);
        for (QLabel* l : {d->Label2, d->Label3}) {
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_TRUE(l->wordWrap());
            EXPECT_LE(l->heightForWidth(l->width()), l->height());
        }
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    });
    f.mnuItemAbout->trigger();
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("FormAbout")}));
    // OK hides: the same box comes back. The close box destroys it.
    h.windows.scripts.push_back([&](QWidget* w) {
        EXPECT_EQ(w, first.data());
        w->close();
    });
    f.mnuItemAbout->trigger();
    EXPECT_TRUE(f.aboutBox.isNull());
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    h.windows.scripts.push_back([&](QWidget* w) { EXPECT_NE(w, nullptr); });
    f.mnuItemAbout->trigger();
    EXPECT_FALSE(f.aboutBox.isNull());
}

// ---- the real common-dialog component ----

namespace {
// Acts on the modal dialog that the next call opens, once it is up.
template <class D> void whenModalOpens(std::function<void(D*)> act) {
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
}
} // namespace

TEST(CommonDialog, FilterTextsInQtForm) {
    struct Case {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"WavFiles (*.wav) | *.wav", "WavFiles (*.wav)"},
        {"Picture Files (*.bmp;*.jpg;*.gif) | *.bmp;*.jpg;*.gif", "Picture Files (*.bmp *.jpg *.gif)"},
        {"Text|*.txt", "Text (*.txt)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonDialog::qtFilter(QString::fromLatin1(c.filter)), QString::fromLatin1(c.qt)) << c.filter;
}

TEST(CommonDialog, ColourDialogOpensOnTheHeldColourAndKeepsItOnCancel) {
    QWidget owner;
    QtCommonDialogFactory factory;
    std::unique_ptr<CommonDialog> cd(factory.create(&owner));
    cd->Flags = 1;
    cd->Color = 0x00336699; // red 0x99, green 0x66, blue 0x33
    QColor opened;
    whenModalOpens<QColorDialog>([&](QColorDialog* d) {
        opened = d->currentColor();
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    EXPECT_TRUE(cd->ShowColor());
    EXPECT_EQ(opened, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(cd->Color, rgbColor(10, 20, 30));

    whenModalOpens<QColorDialog>([&](QColorDialog* d) {
        opened = d->currentColor();
        d->setCurrentColor(QColor(200, 0, 0));
        d->reject();
    });
    EXPECT_FALSE(cd->ShowColor());
    EXPECT_EQ(opened, QColor(10, 20, 30));
    EXPECT_EQ(cd->Color, rgbColor(10, 20, 30));
}

TEST(CommonDialog, FileDialogStartsInTheCurrentFolderWithTheFilter) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("beep.wav"))).open(QIODevice::WriteOnly);
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QWidget owner;
    QtCommonDialogFactory factory;
    std::unique_ptr<CommonDialog> cd(factory.create(&owner));
    cd->Filter = kWavFilter;
    QString startFolder;
    QStringList filters;
    whenModalOpens<QFileDialog>([&](QFileDialog* d) {
        startFolder = d->directory().absolutePath();
        filters = d->nameFilters();
        d->selectFile(dir.filePath(QStringLiteral("beep.wav")));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_TRUE(cd->ShowOpen());
    EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("WavFiles (*.wav)")});
    EXPECT_EQ(cd->FileName, dir.filePath(QStringLiteral("beep.wav")));

    whenModalOpens<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_FALSE(cd->ShowOpen());
    EXPECT_EQ(cd->FileName, dir.filePath(QStringLiteral("beep.wav")));
    QDir::setCurrent(oldCurrent);
}

TEST(CommonDialog, FileDialogStartsInTheFolderSetAsInitDir) {
    QTemporaryDir current, init;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(current.path());
    QWidget owner;
    QtCommonDialogFactory factory;
    std::unique_ptr<CommonDialog> cd(factory.create(&owner));
    cd->Filter = kWavFilter;
    cd->InitDir = init.path();
    QString startFolder;
    whenModalOpens<QFileDialog>([&](QFileDialog* d) {
        startFolder = d->directory().absolutePath();
        static_cast<QDialog*>(d)->reject();
    });
    EXPECT_FALSE(cd->ShowOpen());
    EXPECT_EQ(startFolder, QDir(init.path()).absolutePath());
    QDir::setCurrent(oldCurrent);
}
