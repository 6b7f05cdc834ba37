// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: layout, start-up, the tick and the title rule, the menus,
// the compact view and the two shut-down sequences.
#include "support/TestPlatform.h"

#include "ui/ClickLabel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
QRect twipsRect(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }

// The window system's answers to what the window asked for, as they come
// on a real display: after the request, through the event loop.
void windowSystemAnswers() { QCoreApplication::processEvents(); }

} // namespace

TEST(MainWindow, ControlsHaveTheirPlacesTextsAndLooks) {
    Harness h;
    MainWindow& f = h.startWithZone();
    struct Case {
        ClickLabel* label;
        QRect geometry;
        const char* text;
        OleColor color;
        bool border;
    } cases[] = {
        {label(f, "lblUTC"), twipsRect(0, 0, 495, 255), "UTC", kBlue, false},
        {label(f, "lblLocal"), twipsRect(3240, 0, 735, 255), "Local", kRed, false},
        {label(f, "lblLocalTime"), twipsRect(1920, 0, 1335, 255), nullptr, kButtonText, true},
        {label(f, "lblUTCTime"), twipsRect(480, 0, 855, 255), "", kButtonText, true},
        {label(f, "lblIDStatus"), twipsRect(3000, 1680, 975, 255), "Start QSO", kButtonText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        EXPECT_EQ(c.label->geometry(), c.geometry);
        if (c.text) {
            EXPECT_EQ(c.label->text(), QString::fromLatin1(c.text));
        }
        EXPECT_EQ(c.label->foreColor(), c.color);
        EXPECT_EQ(c.label->hasBorder(), c.border);
        EXPECT_EQ(c.label->alignment(), Qt::AlignCenter);
    }
    for (ClickLabel* l : {label(f, "lblUTC"), label(f, "lblLocal"), label(f, "lblLocalTime"), label(f, "lblUTCTime")}) {
        EXPECT_TRUE(l->font().bold());
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 9.75);
        EXPECT_TRUE(l->font().families().contains(QStringLiteral("Times New Roman")));
    }
    EXPECT_EQ(label(f, "Picture1")->geometry(), twipsRect(1440, 0, 300, 300));
    EXPECT_EQ(label(f, "Picture1")->pixmap().size(), QSize(20, 20));
    EXPECT_FALSE(label(f, "Picture1")->hasBorder());
    EXPECT_EQ(h.model().appearance().color(Appearance::Part::Background), kButtonFace);
    const QString tip = QStringLiteral("Starts/Stops 10 minute ID Timer");
    EXPECT_EQ(label(f, "Picture1")->toolTip(), tip);
    EXPECT_EQ(label(f, "lblIDStatus")->toolTip(), tip);
    EXPECT_FALSE(f.windowIcon().isNull());
    EXPECT_EQ(f.windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(30, 30), QSize(32, 32), QSize(40, 40),
                            QSize(48, 48), QSize(64, 64), QSize(128, 128)}))
        << "every drawing of the alarm clock, for the window, the task bar and scaled screens";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(MainWindow, StartUpShowsTheWindowAtItsRunningSizeWithTheClockAndTitle) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(9, 7, 45)));
    MainWindow& f = h.startWithZone();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.outerGeometry().width(), 4050);
    EXPECT_EQ(f.outerGeometry().height(), 1145);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    EXPECT_EQ(h.model().titleText(), QStringLiteral("Lumetick"));
    EXPECT_EQ(label(f, "lblLocalTime")->text(), QStringLiteral("09:07:45"));
    EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("default.wav"));
    EXPECT_EQ(h.model().announcementSoundFile(), QStringLiteral("default.wav"));
    EXPECT_TRUE(h.model().mainTimer().isEnabled());
    EXPECT_FALSE(h.model().reminder().timer().isEnabled());
    EXPECT_FALSE(h.model().announcement().soundTimer().isEnabled());
    EXPECT_FALSE(h.model().announcement().silentTimer().isEnabled());
    EXPECT_TRUE(h.windows.modalShown.empty());
    EXPECT_EQ(QDir::currentPath(), QDir(h.dir.path()).absolutePath()) << "the program's folder is current";
}

TEST(MainWindow, FirstStartShowsTheZoneDialogWhileTheWindowIsUpAndTicking) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(9, 7, 45)));
    bool visibleMeanwhile = false;
    QString clockMeanwhile;
    h.windows.scripts.push_back([&](QWidget*) {
        visibleMeanwhile = h.form->isVisible();
        h.runFor(2000);
        clockMeanwhile = label(*h.form, "lblLocalTime")->text();
    });
    h.start();
    ASSERT_EQ(h.windows.modalShown.size(), 1u);
    EXPECT_TRUE(visibleMeanwhile);
    EXPECT_EQ(clockMeanwhile, QStringLiteral("09:07:47")) << "Timer1 ticks while the dialog is open";
}

TEST(MainWindow, TheTickShowsTheLocalClockAndTheTitleRule) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 58)));
    MainWindow& f = h.startWithZone();
    h.runFor(2500);
    EXPECT_EQ(label(f, "lblLocalTime")->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
}

TEST(MainWindow, TitleFollowsTheWindowStateAtOnce) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    // A settings file with no zone (and so a fixed one): the UTC clock stays empty.
    h.store("mnuItemSilent", "True");
    MainWindow& f = h.start();
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Zulu"));
    h.model().setTitleText(QStringLiteral("( 3 ) Lumetick"));
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Zulu")) << "minimized: UTC form on every tick";
    // A zone five hours behind UTC: its clock reads 15:00 from its first
    // update on, which the main tick's title shows from the tick after.
    h.model().zone().select(6);
    h.runFor(1000);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("15:00"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("15:00 Zulu"));
    h.model().setTitleText(QStringLiteral("( 3 ) Lumetick"));
    f.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("( 3 ) Lumetick")) << "restoring shows TitleText at once";
    h.model().setTitleText(QStringLiteral("X"));
    f.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("X"));
    h.model().setTitleText(QString());
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QString()) << "an empty TitleText gives an empty title";
}

TEST(MainWindow, AStoppedReminderKeepsItsCountdownTitleForOneMoreTick) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    MainWindow& f = h.startWithZone();
    h.runFor(100);
    h.model().setTitleText(QStringLiteral("( 3 ) Lumetick")); // as the reminder leaves it when stopped
    h.runFor(400);                                            // one tick
    EXPECT_EQ(f.windowTitle(), QStringLiteral("( 3 ) Lumetick"));
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
}

TEST(MainWindow, MenuCaptionsShortcutsAndTicks) {
    Harness h;
    MainWindow& f = h.startWithZone();
    struct Case {
        QAction* item;
        const char* caption;
        QKeySequence key;
        bool checkable, checked, enabled;
    } cases[] = {
        {menu(f, "mnuFile")->menuAction(), "&File", {}, false, false, true},
        {action(f, "mnuItemHideMenus"), "&Hide Menus", Qt::Key_F7, false, false, true},
        {action(f, "mnuItemViewMenus"), "&View Menus (Click Form)", {}, true, true, false},
        {action(f, "mnuItemExit"), "&Exit", Qt::Key_F8, false, false, true},
        {menu(f, "mnuSettings")->menuAction(), "&Settings", {}, false, false, true},
        {action(f, "mnuItemStartStop"), "&Start/Stop ID Timer", Qt::Key_F5, true, false, true},
        {action(f, "mnuItemAlarmSettings"), "&Alarm Settings", Qt::Key_F6, false, false, true},
        {action(f, "mnuItemTimeZone"), "Time &Zone", {}, false, false, true},
        {action(f, "mnuItemTransmit"), "&Transmit Detection", {}, false, false, true},
        {menu(f, "mnuOptions")->menuAction(), "&Options", {}, false, false, true},
        {action(f, "mnuItemSilent"), "View Silent Scree&n Alarms", Qt::Key_F2, true, true, true},
        {action(f, "mnuItemID"), "Sound I&D Reminder", Qt::Key_F3, true, true, true},
        {action(f, "mnuItemWWV"), "Sound &WWV Announcement", Qt::Key_F4, true, true, true},
        {action(f, "mnuItemNotify"), "Desktop Notif&ications", {}, true, true, true},
        {action(f, "mnuItemOnTop"), "Always on &Top", {}, true, false, true},
        {action(f, "mnuItemTray"), "&Show Tray Icon", {}, true, false, true},
        {menu(f, "mnuColorsItem")->menuAction(), "&Colors", {}, false, false, true},
        {menu(f, "mnuBackground")->menuAction(), "Backgroun&d", {}, false, false, true},
        {action(f, "mnuItemBackColor"), "Background &Color", {}, false, false, true},
        {action(f, "mnuBackPicture"), "Background &Picture", {}, false, false, true},
        {action(f, "mnuItemLocalColor"), "&Local Time", {}, false, false, true},
        {action(f, "mnuLocalTimeLabel"), "Lo&cal Time Label", {}, false, false, true},
        {action(f, "mnuItemUTCColor"), "&UTC Time", {}, false, false, true},
        {action(f, "mnuUTCTimeLabel"), "UTC Ti&me Label", {}, false, false, true},
        {action(f, "mnuItemDefaults"), "Set all &Option Menu Items to Defaults", {}, false, false, true},
        {menu(f, "mnuHelp")->menuAction(), "&Help", {}, false, false, true},
        {action(f, "mnuHelpFile"), "&Using Lumetick", Qt::Key_F1, false, false, true},
        {action(f, "mnuReadMe"), "View &ReadMe.txt", {}, false, false, true},
        {action(f, "mnuItemAbout"), "&About Lumetick", {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.item->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(c.item->shortcut(), c.key);
        EXPECT_EQ(c.item->isChecked(), c.checked);
        if (c.checked) {
            EXPECT_TRUE(c.item->isCheckable());
        }
        EXPECT_EQ(c.item->isEnabled(), c.enabled);
    }
    // Order of the bar and of the menus, separators included.
    QStringList bar;
    for (QAction* a : f.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Settings", "&Options", "&Help"}));
    QStringList settings;
    for (QAction* a : menu(f, "mnuSettings")->actions())
        settings << a->text();
    EXPECT_EQ(settings, (QStringList{"&Start/Stop ID Timer", "&Alarm Settings", "Time &Zone", "&Transmit Detection"}));
    QStringList options;
    for (QAction* a : menu(f, "mnuOptions")->actions())
        options << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(options, (QStringList{"View Silent Scree&n Alarms", "Sound I&D Reminder", "Sound &WWV Announcement",
                                    "Desktop Notif&ications", "Always on &Top", "&Show Tray Icon", "-",
                                    "&Colors", "-", "Set all &Option Menu Items to Defaults"}));
}

TEST(MainWindow, OptionTogglesFlipTheirTickAndTheWwvItemSwitchesItsTimer) {
    Harness h;
    MainWindow& f = h.startWithZone();
    EXPECT_FALSE(h.model().announcement().soundTimer().isEnabled()) << "a restored tick does not start tmrWWV";
    action(f, "mnuItemWWV")->trigger();
    EXPECT_FALSE(action(f, "mnuItemWWV")->isChecked());
    EXPECT_FALSE(h.model().announcement().soundTimer().isEnabled());
    action(f, "mnuItemWWV")->trigger();
    EXPECT_TRUE(action(f, "mnuItemWWV")->isChecked());
    EXPECT_TRUE(h.model().announcement().soundTimer().isEnabled()) << "ticking switches tmrWWV on at once";
    action(f, "mnuItemWWV")->trigger();
    EXPECT_FALSE(h.model().announcement().soundTimer().isEnabled());
    for (QAction* a : {action(f, "mnuItemSilent"), action(f, "mnuItemID")}) {
        a->trigger();
        EXPECT_FALSE(a->isChecked());
        a->trigger();
        EXPECT_TRUE(a->isChecked());
    }
    EXPECT_FALSE(h.model().announcement().soundTimer().isEnabled()) << "the other toggles touch nothing else";
}

namespace {
bool menusShown(MainWindow& f) {
    bool all = true, any = false;
    for (QMenu* m : {menu(f, "mnuFile"), menu(f, "mnuSettings"), menu(f, "mnuOptions"), menu(f, "mnuHelp")}) {
        all = all && m->menuAction()->isVisible();
        any = any || m->menuAction()->isVisible();
    }
    EXPECT_EQ(all, any) << "the four menus are shown or hidden together";
    return all;
}
} // namespace

TEST(MainWindow, CompactViewByHideMenusAndClicks) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> before; // brings the window into the starting state
        double heightAfterClick;
        bool menusAfterClick;
    } cases[] = {
        {"full view", [](MainWindow&) {}, 800, false},
        {"after Hide Menus", [](MainWindow& f) { action(f, "mnuItemHideMenus")->trigger(); }, 1145, true},
        // Taller once the window system granted the compact height: a drag,
        // or a window manager whose own frame arrives late (KWin). The view
        // is still the compact one, and the click brings the full view back.
        {"compact, then taller",
         [](MainWindow& f) {
             action(f, "mnuItemHideMenus")->trigger();
             windowSystemAnswers();
             f.resize(f.width(), f.height() + 20);
             windowSystemAnswers();
         },
         1145, true},
        // The full view at the compact height is still the full view.
        {"full view at exactly 800", [](MainWindow& f) { f.outerGeometry().setHeight(800); }, 800, false},
        {"full, dragged shorter", [](MainWindow& f) { f.resize(f.width(), 40); }, 800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        c.before(f);
        const double width = f.outerGeometry().width();
        QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {},
                          QPoint(surfaceOf(f)->width() - 3, surfaceOf(f)->height() - 3));
        EXPECT_DOUBLE_EQ(f.outerGeometry().height(), c.heightAfterClick);
        EXPECT_EQ(menusShown(f), c.menusAfterClick);
        EXPECT_DOUBLE_EQ(f.outerGeometry().width(), width) << "the width does not change";
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    }
}

TEST(MainWindow, HideMenusThenOneClickRestoresTheFullView) {
    Harness h;
    MainWindow& f = h.startWithZone();
    action(f, "mnuItemHideMenus")->trigger();
    EXPECT_EQ(f.outerGeometry().height(), 800);
    EXPECT_FALSE(menusShown(f));
    EXPECT_FALSE(f.menuBar()->isVisible()) << "with no menu shown there is no menu bar";
    QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {}, QPoint(2, surfaceOf(f)->height() - 2));
    EXPECT_EQ(f.outerGeometry().height(), 1145);
    EXPECT_TRUE(menusShown(f));
    QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {}, QPoint(2, surfaceOf(f)->height() - 2));
    EXPECT_EQ(f.outerGeometry().height(), 800);
    EXPECT_FALSE(menusShown(f));
}

// A window manager that refuses the compact height (a title bar too thick
// for it, a minimum of its own; here a minimum height the window keeps):
// F7 still hides the menus, and a click or Escape always brings the full
// view back, again and again.
TEST(MainWindow, TheViewsSwitchWhereTheWindowSystemRefusesTheCompactHeight) {
    Harness h;
    MainWindow& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    f.setMinimumHeight(70);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(&f, Qt::Key_F7);
        QCoreApplication::processEvents();
        EXPECT_FALSE(menusShown(f));
        EXPECT_GE(f.height(), 70) << "the height was refused";
        QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {}, QPoint(2, surfaceOf(f)->height() - 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(menusShown(f)) << "the click brought the full view back";
        QTest::keyClick(&f, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(menusShown(f)) << "Escape in the full view hides the menus";
        QTest::keyClick(&f, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(menusShown(f)) << "Escape in the compact view brings them back";
    }
}

// While a window manager has not yet answered the compact view's resize
// (KWin, on a busy machine), the window system's window is taller than the
// widgets: a click low in it falls below the clock panel, on the main
// window's own area. It switches the view as a click on the panel does;
// the other buttons do nothing there.
TEST(MainWindow, AClickBelowTheClockPanelIsAClickOnTheSurface) {
    Harness h;
    MainWindow& f = h.startWithZone();
    action(f, "mnuItemHideMenus")->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(menusShown(f));
    QWindow* window = f.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint below(surfaceOf(f)->width() / 2, f.height() + 12);
    QTest::mouseClick(window, Qt::RightButton, {}, below);
    QTest::mouseClick(window, Qt::MiddleButton, {}, below);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menusShown(f)) << "only the left button switches the view";
    QTest::mouseClick(window, Qt::LeftButton, {}, below);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menusShown(f)) << "the click below the panel brought the full view back";
    EXPECT_DOUBLE_EQ(f.outerGeometry().height(), 1145);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(surfaceOf(f)->width() / 2, f.height() + 12));
    QCoreApplication::processEvents();
    EXPECT_FALSE(menusShown(f)) << "and the next one the compact view";
}

// Whatever outer size a frame leaves, the client area holds the clocks up
// to the right edge of "Local" and the whole top row, the alarm-clock
// picture included, in both views: the window grows.
TEST(MainWindow, TheClientAreaNeverCutsTheClocks) {
    Harness h;
    MainWindow& f = h.startWithZone();
    for (bool compact : {false, true}) {
        if (compact)
            action(f, "mnuItemHideMenus")->trigger();
        for (double twips : {3000.0, 600.0}) {
            SCOPED_TRACE(std::string(compact ? "compact " : "full ") + std::to_string(twips));
            f.outerGeometry().setWidth(twips);
            f.outerGeometry().setHeight(twips);
            QCoreApplication::processEvents();
            for (const char* name : {"lblUTC", "lblUTCTime", "lblLocalTime", "lblLocal", "Picture1"})
                EXPECT_TRUE(surfaceOf(f)->rect().contains(label(f, name)->geometry())) << name;
            EXPECT_EQ(menusShown(f), !compact);
        }
    }
}

// A window manager that answers the flash's last restore with a place and
// size of its own (Fluxbox across the whole screen, Openbox near the bottom
// edge): the window goes back to where it was, as large as it was.
TEST(MainWindow, TheFlashEndsWhereItBeganWhateverTheWindowManagerAnswers) {
    for (QRect answer : {QRect(-1, 54, 1278, 40), QRect(223, 1017, 268, 40)}) {
        SCOPED_TRACE(answer.y());
        Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 16, 50)));
        h.store("mnuItemWWV", "False"); // the announcement's second flashes silently
        MainWindow& f = h.startWithZone();
        QCoreApplication::processEvents();
        const QRect before = f.geometry();
        h.runUntil(QTime(10, 17, 1));
        ASSERT_EQ(f.windowState() & ~Qt::WindowActive, Qt::WindowNoState) << "the flash ended normal";
        f.setGeometry(answer);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(f.geometry(), before);
    }
}

// Right after a flash, while its place is still being put back, the
// operator switches the view: the window takes the new view's size and
// keeps it, whatever the window manager answers next.
TEST(MainWindow, AViewSwitchedRightAfterTheFlashKeepsItsSize) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 16, 50)));
    h.store("mnuItemWWV", "False");
    MainWindow& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    h.runUntil(QTime(10, 17, 1));
    ASSERT_EQ(f.windowState() & ~Qt::WindowActive, Qt::WindowNoState) << "the flash ended normal";
    QTest::keyClick(&f, Qt::Key_F7);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QRect compact = f.geometry();
    f.move(f.pos() + QPoint(0, 1)); // the window manager's next answer
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(menusShown(f));
    EXPECT_EQ(f.geometry().size(), compact.size()) << "the size from before the flash came back";
    EXPECT_DOUBLE_EQ(f.outerGeometry().height(), 800);
}

// In the full view a click on a clock or its caption changes nothing; in
// the compact view, which is little but that row, it brings the full view
// back, as a click anywhere on the strip but the picture does.
TEST(MainWindow, ClicksOnTheClockLabelsDoNotToggleTheViewAndThePictureTogglesTheReminder) {
    Harness h;
    MainWindow& f = h.startWithZone();
    for (ClickLabel* l : {label(f, "lblUTC"), label(f, "lblUTCTime"), label(f, "lblLocalTime"), label(f, "lblLocal")}) {
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(f.outerGeometry().height(), 1145) << l->objectName().toStdString();
        EXPECT_TRUE(menusShown(f));
        action(f, "mnuItemHideMenus")->trigger();
        ASSERT_FALSE(menusShown(f));
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(3, l->height() - 2));
        EXPECT_EQ(f.outerGeometry().height(), 1145) << "compact, " << l->objectName().toStdString();
        EXPECT_TRUE(menusShown(f));
    }
    action(f, "mnuItemHideMenus")->trigger();
    ASSERT_FALSE(menusShown(f));
    QTest::mouseClick(label(f, "Picture1"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menusShown(f)) << "the picture is a control in the compact view too";
    QTest::mouseClick(label(f, "Picture1"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {}, QPoint(92, 2));
    ASSERT_TRUE(menusShown(f));
    QTest::mouseClick(label(f, "Picture1"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
    EXPECT_EQ(f.outerGeometry().height(), 1145);
    QTest::mouseClick(label(f, "lblIDStatus"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Start QSO"));
    EXPECT_EQ(f.outerGeometry().height(), 1145);
}

TEST(MainWindow, ShortcutKeysActInTheCompactView) {
    Harness h;
    MainWindow& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_EQ(f.outerGeometry().height(), 800);
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
    EXPECT_TRUE(action(f, "mnuItemStartStop")->isChecked());
    QTest::keyClick(&f, Qt::Key_F4);
    EXPECT_FALSE(action(f, "mnuItemWWV")->isChecked());
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_FALSE(action(f, "mnuItemSilent")->isChecked());
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_FALSE(action(f, "mnuItemID")->isChecked());
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_EQ(h.windows.endCount, 1);
}

// Escape on the main window follows the rules of a click on its surface, so
// the keyboard finds its way back from the compact view; F7 keeps hiding.
TEST(MainWindow, EscapeActsAsAClickOnTheSurface) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> before;
        double heightAfterEscape;
        bool menusAfterEscape;
    } cases[] = {
        {"compact view by F7", [](MainWindow& f) { QTest::keyClick(&f, Qt::Key_F7); }, 1145, true},
        {"full view", [](MainWindow&) {}, 800, false},
        {"compact, then taller",
         [](MainWindow& f) {
             QTest::keyClick(&f, Qt::Key_F7);
             windowSystemAnswers();
             f.resize(f.width(), f.height() + 20);
             windowSystemAnswers();
         },
         1145, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        QApplication::setActiveWindow(&f);
        c.before(f);
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_DOUBLE_EQ(f.outerGeometry().height(), c.heightAfterEscape);
        EXPECT_EQ(menusShown(f), c.menusAfterEscape);
        // Wherever the focus is in the window.
        label(f, "Picture1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(menusShown(f), !c.menusAfterEscape);
    }
}

// The reminder's start/stop picture takes the focus from the keyboard and
// Space or Enter press it; the two clocks carry names for screen readers.
TEST(MainWindow, TheStartStopPictureWorksFromTheKeyboardAndTheClocksHaveNames) {
    Harness h;
    MainWindow& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(label(f, "Picture1")->focusPolicy(), Qt::StrongFocus);
    for (ClickLabel* l : {label(f, "lblUTC"), label(f, "lblUTCTime"), label(f, "lblLocalTime"), label(f, "lblLocal")})
        EXPECT_EQ(l->focusPolicy(), Qt::NoFocus) << l->objectName().toStdString();
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), label(f, "Picture1"));
    struct Case {
        Qt::Key key;
        const char* status;
    } cases[] = {{Qt::Key_Space, "Stop QSO"}, {Qt::Key_Return, "Start QSO"}, {Qt::Key_Enter, "Stop QSO"}};
    for (const Case& c : cases) {
        QTest::keyClick(label(f, "Picture1"), c.key);
        EXPECT_EQ(label(f, "lblIDStatus")->text(), QString::fromLatin1(c.status)) << c.key;
        EXPECT_EQ(action(f, "mnuItemStartStop")->isChecked(),
                  QString::fromLatin1(c.status) == QLatin1String("Stop QSO"));
    }
    // Other keys do not press it.
    QTest::keyClick(label(f, "Picture1"), Qt::Key_A);
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
    EXPECT_EQ(label(f, "lblUTCTime")->accessibleName(), QStringLiteral("UTC time"));
    EXPECT_EQ(label(f, "lblLocalTime")->accessibleName(), QStringLiteral("Local time"));
}

TEST(MainWindow, CloseSavesEverythingAndEndsExitSkipsTheAlarmKeys) {
    {
        Harness h;
        h.store(QStringLiteral("IDAlarm"), QStringLiteral("/old/id.wav"));
        h.store(QStringLiteral("TimeZone"), QStringLiteral("13"));
        MainWindow& f = h.start();
        h.model().setReminderSoundFile(QStringLiteral("/new/id.wav"));
        f.close();
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/new/id.wav"));
        EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("default.wav"));
        EXPECT_EQ(h.stored(QStringLiteral("mnuItemWWV")), QStringLiteral("True"));
    }
    {
        Harness h;
        h.store(QStringLiteral("IDAlarm"), QStringLiteral("/old/id.wav"));
        h.store(QStringLiteral("TimeZone"), QStringLiteral("13"));
        MainWindow& f = h.start();
        h.model().setReminderSoundFile(QStringLiteral("/new/id.wav"));
        action(f, "mnuItemID")->trigger();
        action(f, "mnuItemExit")->trigger();
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/old/id.wav")) << "Exit keeps the alarm keys";
        EXPECT_FALSE(h.hasStored(QStringLiteral("WWVAlarm")));
        EXPECT_EQ(h.stored(QStringLiteral("mnuItemID")), QStringLiteral("False"));
        // The program ended inside Exit: a later close does not run the
        // close sequence as well.
        f.close();
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/old/id.wav"));
    }
}

// The UTC clock's tooltip tells the system clock's synchronisation; a clock
// out of step also shows a mark beside the caption, which looks as always.
TEST(MainWindow, UtcClockShowsTheSystemClockSynchronisation) {
    Harness h;
    h.clockSync.status = {ClockSyncStatus::State::NotSynchronised, 0};
    MainWindow& f = h.startWithZone();
    h.runFor(1000);
    ClickLabel* caption = label(f, "lblUTC");
    ClickLabel* clock = label(f, "lblUTCTime");
    EXPECT_EQ(clock->toolTip(), QStringLiteral("System clock NOT synchronised"));
    EXPECT_FALSE(caption->font().underline());
    EXPECT_TRUE(named<QWidget>(f, "imgClockSync")->isVisible());
    EXPECT_EQ(caption->toolTip(), QStringLiteral("System clock NOT synchronised"));
    EXPECT_EQ(caption->text(), QStringLiteral("UTC"));
    EXPECT_EQ(caption->foreColor(), kBlue);

    h.clockSync.status = {ClockSyncStatus::State::Synchronised, 2000};
    h.runFor(30 * 1000);
    EXPECT_EQ(clock->toolTip(), QStringLiteral("System clock NOT synchronised")) << "read again only after a minute";
    h.runFor(31 * 1000);
    EXPECT_EQ(clock->toolTip(), QStringLiteral("System clock synchronised, estimated error 2 ms"));
    EXPECT_EQ(caption->font(), label(f, "lblLocal")->font()) << "the caption's own font";
    EXPECT_FALSE(named<QWidget>(f, "imgClockSync")->isVisible());
    EXPECT_EQ(caption->toolTip(), QString());
    EXPECT_EQ(caption->text(), QStringLiteral("UTC"));
    EXPECT_EQ(caption->foreColor(), kBlue);
    EXPECT_LE(h.clockSync.reads, 3) << "at most once a minute";
}
