// SPDX-License-Identifier: GPL-3.0-or-later
// The menus' access keys, walked on the real menu bars: within each menu
// every item has its own underlined letter, and Alt with the menu's letter
// and then the item's letter (and the letters of the submenus on the way)
// triggers that item and no other. The menus are found from the bars, so
// every item added to them is covered.
#include "support/TestPlatform.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace lumetick;
using namespace lumetick::test;

namespace {

// The key of an item's underlined letter, as Qt reads it from the caption
// ("Scree&n" gives N; "&&" is a plain ampersand); none when it has no letter.
Qt::Key accessKey(const QAction* a) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
    return mnemonic.isEmpty() ? Qt::Key(0) : mnemonic[0].key();
}

QString plain(const QAction* a) { return QString(a->text()).remove(QLatin1Char('&')); }

// An item with the items and menus that lead to it from the bar.
using Path = std::vector<QAction*>;

// Every item the user can reach in `actions` and below, each with its path;
// checks on the way that within each menu every item has an underlined
// letter and that no two share one.
void collect(const QList<QAction*>& actions, const Path& above, std::vector<Path>& items) {
    std::map<int, QString> taken;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString where = above.empty() ? QStringLiteral("the menu bar") : plain(above.back());
        const Qt::Key key = accessKey(a);
        EXPECT_NE(key, 0) << plain(a).toStdString() << " in " << where.toStdString() << " has no access key";
        if (key != 0) {
            const auto [at, fresh] = taken.emplace(key, plain(a));
            EXPECT_TRUE(fresh) << "in " << where.toStdString() << ", \"" << plain(a).toStdString() << "\" and \""
                               << at->second.toStdString() << "\" share the access key "
                               << QKeySequence(key).toString().toStdString();
        }
        Path path = above;
        path.push_back(a);
        items.push_back(path);
        if (a->menu() != nullptr)
            collect(a->menu()->actions(), path, items);
    }
}

// Closes whatever menu is still open, as Escape does.
void closeMenus() {
    for (int i = 0; i < 5 && QApplication::activePopupWidget() != nullptr; ++i)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
}

// Walks the menu bar of `window` by the keyboard. Each item's commands are
// disconnected from the window first, so that pressing them opens no
// dialog and changes nothing but the tick of a ticked item: what is
// checked is which item the keys trigger.
void walkByAccessKeys(QWidget& window, QMenuBar& bar) {
    std::vector<Path> items;
    collect(bar.actions(), {}, items);
    ASSERT_FALSE(items.empty());
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    std::map<QAction*, QSignalSpy*> spyOf;
    for (const Path& p : items) {
        QObject::disconnect(p.back(), nullptr, &window, nullptr);
        spies.push_back(std::make_unique<QSignalSpy>(p.back(), &QAction::triggered));
        spyOf[p.back()] = spies.back().get();
    }

    int pressed = 0;
    for (const Path& p : items) {
        QAction* target = p.back();
        if (target->menu() != nullptr)
            continue; // a menu is reached on the way to its items
        if (accessKey(target) == 0)
            continue; // said above
        const std::string name = plain(target).toStdString();
        SCOPED_TRACE(name);
        for (auto& s : spies)
            s->clear();
        QApplication::setActiveWindow(&window);
        // The menu bar takes its letters' shortcuts when it is laid out.
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(&window, accessKey(p.front()), Qt::AltModifier);
        bool reached = true;
        for (size_t i = 1; i < p.size(); ++i) {
            QWidget* open = QApplication::activePopupWidget();
            if (open == nullptr || open != p[i - 1]->menu()) {
                ADD_FAILURE() << "the keys did not open " << plain(p[i - 1]).toStdString();
                reached = false;
                break;
            }
            QTest::keyClick(open, accessKey(p[i]));
        }
        if (reached) {
            for (const Path& other : items) {
                QAction* a = other.back();
                const int expected = (a == target && target->isEnabled()) ? 1 : 0;
                EXPECT_EQ(spyOf[a]->count(), expected)
                    << "\"" << plain(a).toStdString() << "\" triggered " << spyOf[a]->count() << " time(s)";
            }
            if (target->isEnabled()) {
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus stayed open";
            }
            ++pressed;
        }
        closeMenus();
    }
    EXPECT_GT(pressed, 0);
}

} // namespace

TEST(AccessKeys, EveryItemOfTheMainMenusHasItsOwnLetterAndItTriggersIt) {
    Harness h;
    MainWindow& f = h.startWithZone();
    ASSERT_NE(f.menuBar(), nullptr);
    walkByAccessKeys(f, *f.menuBar());
}

TEST(AccessKeys, TheAlarmOptionsMenusLikewise) {
    Harness h;
    MainWindow& f = h.startWithZone();
    bool walked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        QMenuBar* bar = w->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        walkByAccessKeys(*w, *bar);
        walked = true;
    });
    action(f, "mnuItemAlarmSettings")->trigger();
    EXPECT_TRUE(walked);
}

// The tray icon's menu, opened as a right click opens it: each item's
// letter chooses it.
TEST(AccessKeys, TheTrayMenuLikewise) {
    Harness h;
    h.windows.systemTray = true;
    h.store(QStringLiteral("mnuItemTray"), QStringLiteral("True"));
    MainWindow& f = h.startWithZone();
    QMenu* tray = menu(f, "mnuTray");
    ASSERT_NE(tray, nullptr);
    emit tray->aboutToShow(); // the texts follow the state when it opens
    std::vector<Path> items;
    collect(tray->actions(), {}, items);
    ASSERT_FALSE(items.empty());
    std::map<QAction*, std::unique_ptr<QSignalSpy>> spies;
    for (const Path& p : items) {
        // What the items do is not the point here: their commands go.
        QObject::disconnect(p.back(), &QAction::triggered, nullptr, nullptr);
        spies[p.back()] = std::make_unique<QSignalSpy>(p.back(), &QAction::triggered);
    }
    for (const Path& p : items) {
        QAction* target = p.back();
        SCOPED_TRACE(plain(target).toStdString());
        for (auto& [a, spy] : spies)
            spy->clear();
        tray->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), tray);
        QTest::keyClick(tray, accessKey(target));
        for (auto& [a, spy] : spies)
            EXPECT_EQ(spy->count(), a == target ? 1 : 0) << "\"" << plain(a).toStdString() << "\"";
        closeMenus();
    }
}

// The described letters stay, and the items that came later took letters of
// their own: Alt+O, N still ticks the silent alarm off and on.
TEST(AccessKeys, AltONTogglesTheSilentAlarmAsItAlwaysDid) {
    Harness h;
    MainWindow& f = h.startWithZone();
    ASSERT_TRUE(action(f, "mnuItemSilent")->isChecked());
    for (bool expected : {false, true}) {
        SCOPED_TRACE(expected);
        QApplication::setActiveWindow(&f);
        // The menu bar takes its letters' shortcuts when it is laid out.
        QCoreApplication::processEvents();
        QTest::keyClick(&f, Qt::Key_O, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_N);
        EXPECT_EQ(action(f, "mnuItemSilent")->isChecked(), expected);
        EXPECT_EQ(h.model().options().silentAlarm(), expected) << "the command ran";
        closeMenus();
    }
}
