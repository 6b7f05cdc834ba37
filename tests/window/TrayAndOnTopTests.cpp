// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon and the window kept above others: their Options items,
// what they store, and what they do to the main window.
#include "support/TestPlatform.h"

#include "ui/TrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
// As the widget and as the window system's window have it.
bool onTop(const QWidget& w) {
    const bool widget = w.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool native = w.windowHandle() && w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    EXPECT_EQ(widget, native) << "the widget and its window disagree";
    return widget && native;
}

QSystemTrayIcon* trayIconOf(MainWindow& f) { return f.findChild<QSystemTrayIcon*>(QStringLiteral("trayIcon")); }

QStringList menuTexts(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Runs the menu's own update, as opening it does.
QMenu* openedTrayMenu(MainWindow& f) {
    QMenu* m = menu(f, "mnuTray");
    emit m->aboutToShow();
    return m;
}
} // namespace

// Both off at a first start and with a file written before they existed; a
// stored text reads as the other ticks' texts do, junk as the default; the
// close writes them, and leaves junk in the file as the user wrote it.
TEST(TrayAndOnTop, TheTwoOptionsAreReadAndStoredAsTicks) {
    struct Case {
        const char* stored; // nullptr: the key is missing
        bool ticked;
        const char* written;
    } cases[] = {
        {nullptr, false, "False"}, {"True", true, "True"}, {"true", true, "True"}, {"-1", true, "True"},
        {"False", false, "False"}, {"0", false, "False"},  {"yes", false, "yes"},  {"", false, ""},
    };
    for (const char* key : {"mnuItemOnTop", "mnuItemTray"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + "=" + (c.stored ? c.stored : "<missing>"));
            Harness h;
            h.windows.systemTray = true;
            if (c.stored)
                h.store(QString::fromLatin1(key), QString::fromLatin1(c.stored));
            MainWindow& f = h.startWithZone();
            EXPECT_EQ(action(f, key)->isChecked(), c.ticked);
            EXPECT_EQ(h.model().options().alwaysOnTop(), std::string(key) == "mnuItemOnTop" && c.ticked);
            EXPECT_EQ(h.model().options().trayIcon(), std::string(key) == "mnuItemTray" && c.ticked);
            f.close();
            EXPECT_EQ(h.stored(QString::fromLatin1(key)), QString::fromLatin1(c.written));
        }
    }
}

TEST(TrayAndOnTop, FileExitStoresTheTicksAndDefaultsClearThem) {
    Harness h;
    h.windows.systemTray = true;
    MainWindow& f = h.startWithZone();
    action(f, "mnuItemOnTop")->trigger();
    action(f, "mnuItemTray")->trigger();
    EXPECT_TRUE(onTop(f));
    ASSERT_NE(trayIconOf(f), nullptr);
    EXPECT_TRUE(trayIconOf(f)->isVisible());
    action(f, "mnuItemDefaults")->trigger();
    EXPECT_FALSE(action(f, "mnuItemOnTop")->isChecked());
    EXPECT_FALSE(action(f, "mnuItemTray")->isChecked());
    EXPECT_FALSE(onTop(f));
    EXPECT_FALSE(trayIconOf(f)->isVisible());
    EXPECT_TRUE(f.isVisible());
    action(f, "mnuItemOnTop")->trigger();
    action(f, "mnuItemTray")->trigger();
    action(f, "mnuItemExit")->trigger();
    EXPECT_EQ(h.stored("mnuItemOnTop"), QStringLiteral("True"));
    EXPECT_EQ(h.stored("mnuItemTray"), QStringLiteral("True"));
}

// The flag is on the window while the option is ticked, through the compact
// view and back, through a silent alarm's flash, and after a restart.
TEST(TrayAndOnTop, AlwaysOnTopHoldsThroughTheCompactViewAndTheFlash) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 16, 50)));
    h.store("mnuItemWWV", "False"); // the announcement's second flashes silently
    MainWindow& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    EXPECT_FALSE(onTop(f)) << "off by default";
    const QRect before = f.frameGeometry();
    const QWindow* native = f.windowHandle();
    const WId id = f.winId();
    int hides = 0;
    struct Counter : QObject {
        QEvent::Type type;
        int& n;
        Counter(QEvent::Type t, int& c) : type(t), n(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == type)
                ++n;
            return false;
        }
    } hideCounter(QEvent::Hide, hides);
    f.installEventFilter(&hideCounter);
    action(f, "mnuItemOnTop")->trigger();
    f.removeEventFilter(&hideCounter);
    EXPECT_TRUE(onTop(f));
    EXPECT_EQ(hides, 0) << "the window stays on the screen";
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowHandle(), native) << "the same window: what watches it goes on watching";
    EXPECT_EQ(f.winId(), id);
    EXPECT_EQ(f.frameGeometry(), before) << "where it stood, at its size";
    EXPECT_EQ(f.windowState() & ~Qt::WindowActive, Qt::WindowNoState);
    EXPECT_TRUE(f.isActiveWindow()) << "the keys still go to it";

    QTest::keyClick(&f, Qt::Key_F7);
    EXPECT_EQ(f.outerGeometry().height(), 800);
    EXPECT_TRUE(onTop(f)) << "compact view";
    QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(f.outerGeometry().height(), 1145);
    EXPECT_TRUE(onTop(f)) << "full view again";

    int states = 0;
    Counter counter(QEvent::WindowStateChange, states);
    f.installEventFilter(&counter);
    h.runUntil(QTime(10, 17, 1));
    f.removeEventFilter(&counter);
    EXPECT_GT(states, 0) << "the flash ran";
    EXPECT_TRUE(onTop(f)) << "after the flash";
    EXPECT_TRUE(f.isVisible());

    f.close();
    EXPECT_EQ(h.stored("mnuItemOnTop"), QStringLiteral("True"));
    h.restartProgram();
    MainWindow& again = h.start();
    EXPECT_TRUE(onTop(again)) << "restored at the next start";
    EXPECT_TRUE(again.isVisible());
    action(again, "mnuItemOnTop")->trigger();
    EXPECT_FALSE(onTop(again));
    EXPECT_TRUE(again.isVisible());
}

// With the option off nothing of the tray is made; ticked, the icon shows
// only where the desktop has a tray.
TEST(TrayAndOnTop, TheIconShowsOnlyWhenTickedAndATrayIsThere) {
    struct Case {
        bool tray, ticked, shown;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tray ") + (c.tray ? "present" : "absent") + ", "
                     + (c.ticked ? "ticked" : "unticked"));
        Harness h;
        h.windows.systemTray = c.tray;
        if (c.ticked)
            h.store("mnuItemTray", "True");
        MainWindow& f = h.startWithZone();
        QSystemTrayIcon* icon = trayIconOf(f);
        EXPECT_EQ(icon != nullptr, c.ticked) << "made at the first tick";
        EXPECT_EQ(icon && icon->isVisible(), c.shown);
        // A click on a window with no icon in a tray leaves the window alone.
        f.findChild<TrayIcon*>()->toggleWindow();
        EXPECT_EQ(f.isVisible(), !c.shown);
    }
}

TEST(TrayAndOnTop, TheTooltipFollowsTheCountdownAndTheUtcClock) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 20)));
    h.windows.systemTray = true;
    h.store("mnuItemTray", "True");
    MainWindow& f = h.startWithZone();
    h.runFor(1000);
    QSystemTrayIcon* icon = trayIconOf(f);
    ASSERT_NE(icon, nullptr);
    const QString utc = h.model().zone().utcText();
    ASSERT_FALSE(utc.isEmpty());
    EXPECT_EQ(icon->toolTip(), utc + QStringLiteral(" Zulu"));

    QMenu* m = openedTrayMenu(f);
    EXPECT_EQ(menuTexts(m), (QStringList{"&Start QSO", "Hide &Window", "&Alarm Settings", "-", "&Exit"}));
    action(f, "mnuTrayStartStop")->trigger();
    EXPECT_TRUE(h.model().reminder().isRunning());
    EXPECT_TRUE(action(f, "mnuItemStartStop")->isChecked()) << "the main menu follows the model";
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("( 10 ) Lumetick")) << "at once, before the reminder's first tick";
    EXPECT_EQ(action(f, "mnuTrayStartStop")->text(), QStringLiteral("&Stop QSO"));
    h.runUntil(QTime(10, 3, 5));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("( 7 ) Lumetick"));
    h.runUntil(QTime(10, 9, 30));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("( 1 ) Lumetick"));
    h.runUntil(QTime(10, 10, 30));
    EXPECT_EQ(h.sound.played.size(), 1u) << "the alarm sounded";
    EXPECT_EQ(icon->toolTip(), QStringLiteral("( 10 ) Lumetick")) << "the next cycle";

    // F5 stops it; the tooltip shows the UTC clock again.
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_FALSE(h.model().reminder().isRunning());
    h.runFor(1000);
    EXPECT_EQ(icon->toolTip(), h.model().zone().utcText() + QStringLiteral(" Zulu"));
    EXPECT_NE(h.model().zone().utcText(), utc) << "the clock moved on";
    EXPECT_EQ(openedTrayMenu(f)->actions().first()->text(), QStringLiteral("&Start QSO"));
}

// The click and the menu hide the window and bring it back; the window
// comes back too when the icon goes.
TEST(TrayAndOnTop, ClickAndMenuShowAndHideTheWindow) {
    Harness h;
    h.windows.systemTray = true;
    h.store("mnuItemTray", "True");
    MainWindow& f = h.startWithZone();
    QSystemTrayIcon* icon = trayIconOf(f);
    ASSERT_NE(icon, nullptr);

    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(f.isVisible()) << "a click hides it";
    EXPECT_EQ(openedTrayMenu(f)->actions().at(1)->text(), QStringLiteral("Show &Window"));
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(f.isVisible()) << "only the click shows or hides";
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(f.isVisible()) << "a second click brings it back";

    action(f, "mnuTrayShowHide")->trigger();
    EXPECT_FALSE(f.isVisible());
    action(f, "mnuTrayShowHide")->trigger();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(openedTrayMenu(f)->actions().at(1)->text(), QStringLiteral("Hide &Window"));

    // A minimized window is brought back, not hidden.
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(openedTrayMenu(f)->actions().at(1)->text(), QStringLiteral("Show &Window"));
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.windowState() & Qt::WindowMinimized);

    // Hidden, then the option unticked (from the defaults' command here):
    // the window is back.
    emit icon->activated(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(f.isVisible());
    h.model().options().setTrayIcon(false);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(action(f, "mnuItemTray")->isChecked());

    // Hidden, then the tray goes away: back at the next main tick.
    h.model().options().setTrayIcon(true);
    emit icon->activated(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(f.isVisible());
    h.windows.systemTray = false;
    h.runFor(600);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(icon->isVisible());
    // And the icon is back when the tray is.
    h.windows.systemTray = true;
    h.runFor(600);
    EXPECT_TRUE(icon->isVisible());
}

TEST(TrayAndOnTop, TheMenuOpensTheAlarmOptionsAndEndsTheProgram) {
    Harness h;
    h.windows.systemTray = true;
    h.store("mnuItemTray", "True");
    MainWindow& f = h.startWithZone();
    bool enabledWhileOpen = true;
    h.windows.scripts.push_back([&](QWidget*) {
        QMenu* m = openedTrayMenu(f);
        enabledWhileOpen = action(*m, "mnuTrayAlarmSettings")->isEnabled() || action(*m, "mnuTrayExit")->isEnabled();
    });
    action(f, "mnuTrayAlarmSettings")->trigger();
    EXPECT_EQ(h.windows.modalShown, std::vector<QString>{QStringLiteral("frmAlarmOpts")});
    EXPECT_FALSE(enabledWhileOpen) << "no second dialog and no exit while a modal window is open";
    EXPECT_TRUE(action(*openedTrayMenu(f), "mnuTrayExit")->isEnabled());

    // Exit from the tray, with the window hidden: the main settings are saved.
    emit trayIconOf(f)->activated(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(f.isVisible());
    action(f, "mnuTrayExit")->trigger();
    EXPECT_EQ(h.windows.endCount, 1);
    EXPECT_EQ(h.stored("mnuItemTray"), QStringLiteral("True"));
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("13"));
}
