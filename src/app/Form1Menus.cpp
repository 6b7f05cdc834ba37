// The main window's menu bar, its option toggles and the compact view.
#include "alerts/PlayAlarmSound.h"
#include "app/Form1.h"

#include <QMenu>
#include <QMenuBar>

namespace lumetick {

namespace {
QAction* item(QMenu* menu, const char* name, const char* caption, QKeySequence key = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

QMenu* submenu(QWidget* parent, QMenu* owner, const char* name, const char* caption) {
    QMenu* m = owner ? owner->addMenu(QString::fromUtf8(caption)) : nullptr;
    if (!m)
        m = new QMenu(QString::fromUtf8(caption), parent);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction* separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* tick(QAction* a, bool on) {
    a->setCheckable(true);
    a->setChecked(on);
    return a;
}
} // namespace

void Form1::CreateMenus() {
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuItemHideMenus = item(mnuFile, "mnuItemHideMenus", "&Hide Menus", Qt::Key_F7);
    mnuItemViewMenus = tick(item(mnuFile, "mnuItemViewMenus", "&View Menus (Click Form)"), true);
    mnuItemViewMenus->setEnabled(false);
    separator(mnuFile, "Seperator1");
    mnuItemExit = item(mnuFile, "mnuItemExit", "&Exit", Qt::Key_F8);

    mnuSettings = bar->addMenu(QStringLiteral("&Settings"));
    mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    mnuItemStartStop = tick(item(mnuSettings, "mnuItemStartStop", "&Start/Stop ID Timer", Qt::Key_F5), false);
    mnuItemAlarmSettings = item(mnuSettings, "mnuItemAlarmSettings", "&Alarm Settings", Qt::Key_F6);
    mnuItemTimeZone = item(mnuSettings, "mnuItemTimeZone", "Time &Zone");

    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuItemSilent = tick(item(mnuOptions, "mnuItemSilent", "View Silent Scree&n Alarms", Qt::Key_F2), true);
    mnuItemID = tick(item(mnuOptions, "mnuItemID", "Sound I&D Reminder", Qt::Key_F3), true);
    mnuItemWWV = tick(item(mnuOptions, "mnuItemWWV", "Sound &WWV Announcement", Qt::Key_F4), true);
    separator(mnuOptions, "Seperator4");
    mnuColorsItem = submenu(this, mnuOptions, "mnuColorsItem", "&Colors");
    mnuBackground = submenu(this, mnuColorsItem, "mnuBackground", "Backgroun&d");
    mnuItemBackColor = item(mnuBackground, "mnuItemBackColor", "Background &Color");
    mnuBackPicture = item(mnuBackground, "mnuBackPicture", "Background &Picture");
    mnuItemLocalColor = item(mnuColorsItem, "mnuItemLocalColor", "&Local Time");
    mnuLocalTimeLabel = item(mnuColorsItem, "mnuLocalTimeLabel", "Lo&cal Time Label");
    mnuItemUTCColor = item(mnuColorsItem, "mnuItemUTCColor", "&UTC Time");
    mnuUTCTimeLabel = item(mnuColorsItem, "mnuUTCTimeLabel", "UTC Ti&me Label");
    separator(mnuOptions, "Seperator3");
    mnuItemDefaults = item(mnuOptions, "mnuItemDefaults", "Set all &Option Menu Items to Defaults");

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpFile = item(mnuHelp, "mnuHelpFile", "&Using Lumetick", Qt::Key_F1);
    mnuReadMe = item(mnuHelp, "mnuReadMe", "View &ReadMe.txt");
    separator(mnuHelp, "Seperator2");
    mnuItemAbout = item(mnuHelp, "mnuItemAbout", "&About Lumetick");

    // An action inside a hidden menu stops receiving its shortcut; adding
    // the shortcut actions to the window itself keeps the F-keys working in
    // the compact view, when the menus cannot be reached.
    for (QAction* a : {mnuItemHideMenus, mnuItemExit, mnuItemStartStop, mnuItemAlarmSettings, mnuItemSilent,
                       mnuItemID, mnuItemWWV, mnuHelpFile}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    connect(mnuItemHideMenus, &QAction::triggered, this, &Form1::mnuItemHideMenusClick);
    connect(mnuItemExit, &QAction::triggered, this, &Form1::mnuItemExitClick);
    // Other keys wait for the end of a sound; Exit ends it at once.
    LetShortcutThroughDuringSound(mnuItemExit);
    connect(mnuItemStartStop, &QAction::triggered, this, [this] {
        // The tick follows the reminder's state, which ToggleIDReminder sets.
        ToggleIDReminder();
    });
    connect(mnuItemAlarmSettings, &QAction::triggered, this, &Form1::mnuItemAlarmSettingsClick);
    connect(mnuItemTimeZone, &QAction::triggered, this, &Form1::mnuItemTimeZoneClick);
    // The option items are checkable: Qt flips the tick on a click or a
    // shortcut. The WWV item also switches tmrWWV to match.
    connect(mnuItemWWV, &QAction::triggered, this, [this] { tmrWWV->setEnabled(mnuItemWWV->isChecked()); });
    connect(mnuItemBackColor, &QAction::triggered, this, [this] { PickColorFor(BackColorTarget); });
    connect(mnuItemLocalColor, &QAction::triggered, this, [this] { PickColorFor(LocalTimeTarget); });
    connect(mnuLocalTimeLabel, &QAction::triggered, this, [this] { PickColorFor(LocalLabelTarget); });
    connect(mnuItemUTCColor, &QAction::triggered, this, [this] { PickColorFor(UTCTimeTarget); });
    connect(mnuUTCTimeLabel, &QAction::triggered, this, [this] { PickColorFor(UTCLabelTarget); });
    connect(mnuBackPicture, &QAction::triggered, this, &Form1::mnuBackPictureClick);
    connect(mnuItemDefaults, &QAction::triggered, this, &Form1::mnuItemDefaultsClick);
    connect(mnuHelpFile, &QAction::triggered, this, &Form1::mnuHelpFileClick);
    connect(mnuReadMe, &QAction::triggered, this, &Form1::mnuReadMeClick);
    connect(mnuItemAbout, &QAction::triggered, this, &Form1::mnuItemAboutClick);
}

void Form1::SetTopMenusVisible(bool visible) {
    for (QMenu* m : {mnuFile, mnuSettings, mnuOptions, mnuHelp})
        m->menuAction()->setVisible(visible);
    // With no top-level menu shown the window has no menu bar.
    menuBar()->setVisible(visible);
}

void Form1::mnuItemHideMenusClick() {
    SetTopMenusVisible(false);
    setOuterHeightTwips(800);
}

// A click on the window's surface switches between the compact and the full
// view. The test compares with 800 twips exactly: a window the program set
// to 800 reads back 800 (see TwipsLength), so the click always finds its way
// back to the full view.
void Form1::FormSurfaceClick() {
    if (outerHeightTwips() == 800) {
        setOuterHeightTwips(1145);
        SetTopMenusVisible(true);
    } else {
        setOuterHeightTwips(1145);
        setOuterHeightTwips(800);
        SetTopMenusVisible(false);
    }
}

} // namespace lumetick
