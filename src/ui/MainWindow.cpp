// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "model/ClockModel.h"
#include "system/ClockSyncWatch.h"
#include "model/SettingsRecord.h"
#include "system/SettingsStore.h"
#include "model/SettingsText.h"
#include "ui/AlarmNotifier.h"
#include "ui/ClockPanel.h"
#include "ui/CommonDialogs.h"
#include "ui/LargeView.h"
#include "ui/Look.h"
#include "ui/MotifHints.h"
#include "ui/OtherWindows.h"
#include "ui/PictureFile.h"
#include "ui/Pictures.h"
#include "ui/SilentFlash.h"
#include "ui/StayOnTop.h"
#include "ui/TrayIcon.h"
#include "ui/WindowCloseRequest.h"
#include "ui/WindowSystem.h"

#include <QResizeEvent>
#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QShortcut>
#include <QSignalBlocker>

namespace lumetick {

namespace {
const QString kPictureFilter = QStringLiteral("Picture Files (*.bmp;*.jpg;*.gif) | *.bmp;*.jpg;*.gif");
// The raster formats of the chooser's filter, and PNG, which is read under
// those names as well. Drawings (SVG) are never decoded: a small file can
// ask for gigabytes or refer to other files.
const QByteArrayList kPictureFormats = {"bmp", "jpeg", "gif", "png"};
// The compact view is exactly this tall; the full view this tall and wide.
constexpr double kCompactHeight = 800;
constexpr double kFullHeight = 1145;
constexpr double kFullWidth = 4050;
// The content the client area always holds, whatever the frame takes: the
// top row up to the right edge of "Local", one row of clocks high.
constexpr double kContentWidth = 3975;
constexpr double kClockRowHeight = 255;
} // namespace

MainWindow::MainWindow(Platform& platform, ClockModel& model, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      platform_(platform), model_(model), geometry_(*this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lumetick"));
    setWindowIcon(pictureIcon(Picture::AlarmClock));

    panel_ = new ClockPanel(model, model.appearance(), this);
    // A window manager with a thick frame gets a larger outer size rather
    // than a client area that cuts the clocks.
    panel_->setMinimumSize(twipsToPixels(kContentWidth, geometry_.dpi()),
                           twipsToPixels(kClockRowHeight, geometry_.dpi()));
    setCentralWidget(panel_);
    menus_ = MainMenus::create(*this);
    flash_ = new SilentFlash(*this);
    largeView_ = new LargeView(*this, geometry_, menus_, *panel_);
    windows_ = new OtherWindows(model, platform, *this);
    new AlarmNotifier(model, *this);
    tray_ = new TrayIcon(model, platform.windows, *this);
    connectMenus();
    connectModel();
    model_.startClock();
    if (platform.clockSync != nullptr) {
        auto* sync = new ClockSyncWatch(platform.clock, *platform.clockSync, this);
        connect(sync, &ClockSyncWatch::statusRead, panel_, &ClockPanel::showClockSync);
        connect(&model_.zone(), &ZoneClock::utcTextChanged, sync, &ClockSyncWatch::refresh);
        sync->refresh();
    }

    // Placement at creation: the client area at 855, 1125 twips, 3870 x 1905.
    placeTwips(this, 855, 1125, 3870, 1905, geometry_.dpi());
}

MainWindow::~MainWindow() = default;

void MainWindow::connectMenus() {
    // File > Exit is never held: it ends a sound at once.
    connect(menus_.exit, &QAction::triggered, this, &MainWindow::exitProgram);
    connectCommand(menus_.hideMenus, [this] { hideMenus(); });
    connectCommand(menus_.largeClock, [this] { setLargeClock(menus_.largeClock->isChecked()); });
    connectCommand(menus_.fullScreen, [this] { largeView_->setFullScreen(menus_.fullScreen->isChecked()); });
    connect(largeView_, &LargeView::changed, this, &MainWindow::showLargeViewState);
    connectCommand(menus_.startStop, [this] { model_.reminder().toggle(); });
    connectCommand(menus_.alarmSettings, [this] { windows_->openAlarmOptions(); });
    connectCommand(menus_.timeZone, [this] { windows_->openZoneDialog(); });
    connectCommand(menus_.transmit, [this] { windows_->openTransmitDialog(); });
    // Qt flips an option's tick on a click or a shortcut; the model follows
    // the tick, and the tick follows the model when the model changes. The
    // announcement's command also starts or stops tmrWWV.
    followTick(menus_.silent, &Options::silentAlarm, &Options::setSilentAlarm);
    followTick(menus_.reminderSound, &Options::reminderSound, &Options::setReminderSound);
    followTick(menus_.announcementSound, &Options::announcementSound, &Options::setAnnouncementSound);
    followTick(menus_.notify, &Options::notify, &Options::setNotify);
    followTick(menus_.onTop, &Options::alwaysOnTop, &Options::setAlwaysOnTop);
    followTick(menus_.trayIcon, &Options::trayIcon, &Options::setTrayIcon);
    connectCommand(menus_.announcementSound,
                   [this] { model_.announcement().setSoundTimerEnabled(menus_.announcementSound->isChecked()); });
    for (QAction* option : {menus_.silent, menus_.reminderSound, menus_.notify, menus_.onTop, menus_.trayIcon})
        connectCommand(option, [] {});
    connect(tray_, &TrayIcon::alarmOptionsRequested, this, [this] { whenFree([this] { windows_->openAlarmOptions(); }); });
    connect(tray_, &TrayIcon::exitRequested, this, &MainWindow::exitProgram);
    connectCommand(menus_.backColor, [this] { pickColor(Appearance::Part::Background); });
    connectCommand(menus_.localTimeColor, [this] { pickColor(Appearance::Part::LocalTime); });
    connectCommand(menus_.localLabelColor, [this] { pickColor(Appearance::Part::LocalLabel); });
    connectCommand(menus_.utcTimeColor, [this] { pickColor(Appearance::Part::UtcTime); });
    connectCommand(menus_.utcLabelColor, [this] { pickColor(Appearance::Part::UtcLabel); });
    connectCommand(menus_.backPicture, [this] { pickBackgroundPicture(); });
    connectCommand(menus_.defaults, [this] { restoreDefaults(); });
    connectCommand(menus_.helpFile, [this] { windows_->openHelp(); });
    connectCommand(menus_.readMe, [this] { windows_->openReadMe(); });
    connectCommand(menus_.about, [this] { windows_->openAbout(); });
    connect(windows_, &OtherWindows::settingsNotSaved, this, &MainWindow::reportSettingsNotSaved);
}

void MainWindow::connectModel() {
    connect(panel_, &ClockPanel::surfaceClicked, this, [this] { whenFree([this] { toggleCompactView(); }); });
    // Escape on the main window does what a click on its surface does, so
    // that the keyboard too finds its way back from the compact view, where
    // the menus cannot be reached.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escapeShortcut"));
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { whenFree([this] { escapePressed(); }); });
    connect(panel_, &ClockPanel::reminderToggleRequested, this,
            [this] { whenFree([this] { model_.reminder().toggle(); }); });
    connect(&model_.reminder(), &Reminder::stateChanged, this,
            [this](Reminder::State s) { menus_.startStop->setChecked(s == Reminder::State::Running); });
    connect(&model_.options(), &Options::changed, this, &MainWindow::showOptions);
    connect(&model_, &ClockModel::titleRuleDue, this, &MainWindow::applyTitleRule);
    connect(&model_, &ClockModel::captionShown, this, &QWidget::setWindowTitle);
    // The commands given during a sound run once the event loop has taken
    // what the sound's end set going.
    connect(&model_, &ClockModel::soundingChanged, this, [this](bool sounding) {
        if (!sounding)
            QMetaObject::invokeMethod(this, &MainWindow::runHeldCommands, Qt::QueuedConnection);
    });
    connect(&model_, &ClockModel::silentAlarmDue, this, [this] {
        if (model_.options().silentAlarm())
            flash_->run();
    });
}

void MainWindow::showOptions() {
    menus_.silent->setChecked(model_.options().silentAlarm());
    menus_.reminderSound->setChecked(model_.options().reminderSound());
    menus_.announcementSound->setChecked(model_.options().announcementSound());
    menus_.notify->setChecked(model_.options().notify());
    menus_.onTop->setChecked(model_.options().alwaysOnTop());
    menus_.trayIcon->setChecked(model_.options().trayIcon());
    setStaysOnTop(*this, model_.options().alwaysOnTop());
}

// ---- commands during a sound ----

// While a sound plays the window's commands wait for its end and then run
// in the order they were given; the clocks go on meanwhile. A command given
// after the sound but before those held have run waits behind them.
bool MainWindow::commandsWait() const { return model_.sounding() || (!heldCommands_.empty() && !runningHeld_); }

void MainWindow::whenFree(std::function<void()> command) {
    if (!commandsWait()) {
        command();
        return;
    }
    heldCommands_.push_back(std::move(command));
}

void MainWindow::runHeldCommands() {
    runningHeld_ = true;
    while (!heldCommands_.empty() && !model_.sounding()) {
        const std::function<void()> command = std::move(heldCommands_.front());
        heldCommands_.pop_front();
        command();
    }
    runningHeld_ = false;
}

// A menu item or its key while commands wait: its tick (which Qt has
// already flipped) goes back as it was, and the item is triggered again in
// its turn, when its command runs as it would have. Each item carries one
// such command.
void MainWindow::connectCommand(QAction* item, std::function<void()> command) {
    connect(item, &QAction::triggered, this, [this, item, command = std::move(command)] {
        if (!commandsWait()) {
            command();
            return;
        }
        if (item->isCheckable()) {
            const QSignalBlocker quiet(item);
            item->setChecked(!item->isChecked());
        }
        heldCommands_.push_back([item] { item->trigger(); });
    });
}

void MainWindow::followTick(QAction* item, bool (Options::*value)() const, void (Options::*set)(bool)) {
    connect(item, &QAction::toggled, this, [this, value, set](bool on) {
        Options& options = model_.options();
        // The user's flip waits with its item's command.
        if (on == (options.*value)() || commandsWait())
            return;
        (options.*set)(on);
    });
}

// ---- start-up ----

void MainWindow::start() {
    // Visible at once, at the placement of creation, with the local clock
    // from the first moment.
    setEnabled(true);
    show();
    // Right behind the map request: window managers read the hints when
    // they take the window, and follow later changes to them as well. (A
    // native window made before the show would lose the placement.)
    declareMaximizeFunction(*this);
    model_.refreshLocalTime();
    model_.setTitleText(QStringLiteral("Lumetick"));
    panel_->showRunningTips();
    // Each change of size applies the title rule.
    geometry_.setHeight(kFullHeight);
    geometry_.setWidth(kFullWidth);
    platform_.enterProgramFolder();
    loadSettings();
    platform_.enterProgramFolder();
    model_.fillInDefaultSounds();
    windows_->promptForZone(firstStart_);
}

// ---- title ----

// The UTC clock and " Zulu" while minimized, the title text otherwise, and
// the alarm's caption while its sound plays. Runs on every main tick and
// every change of size or state.
void MainWindow::applyTitleRule() { setWindowTitle(model_.windowTitle(windowState() & Qt::WindowMinimized)); }

void MainWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        applyTitleRule();
        // The window manager may end the full screen on its own.
        menus_.fullScreen->setChecked(largeView_->isFullScreen());
    }
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    geometry_.frameMayHaveChanged();
    applyTitleRule();
}

void MainWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    geometry_.frameMayHaveChanged();
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    watchNativeWindow();
    geometry_.frameMayHaveChanged();
    geometry_.settleAfterFirstShow();
}

// The native window hears the window system's reports of its size, each
// time it differs from the last one; the widget hears its own requests too.
void MainWindow::watchNativeWindow() {
    QWindow* native = windowHandle();
    if (native == nullptr || native == watchedNativeWindow_)
        return;
    if (watchedNativeWindow_ != nullptr)
        watchedNativeWindow_->removeEventFilter(this);
    native->installEventFilter(this);
    watchedNativeWindow_ = native;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watchedNativeWindow_ && e->type() == QEvent::Resize && e->spontaneous())
        geometry_.windowSystemResized(static_cast<QResizeEvent*>(e)->size());
    return QMainWindow::eventFilter(watched, e);
}

bool MainWindow::event(QEvent* e) {
    const bool r = QMainWindow::event(e);
    // A change of frame (a new window manager, a theme) comes without an
    // event of its own: look again whenever the window system speaks to the
    // window.
    switch (e->type()) {
    case QEvent::Expose:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::UpdateRequest:
    case QEvent::PlatformSurface: geometry_.frameMayHaveChanged(); break;
    default: break;
    }
    return r;
}

// ---- compact view ----

void MainWindow::hideMenus() {
    // The large view keeps the menus: F7 there first goes back to the view
    // it was entered from.
    setLargeClock(false);
    menus_.setTopMenusVisible(*this, false);
    geometry_.setHeight(kCompactHeight);
}

// A click on the window's surface switches between the compact and the full
// view. Which view is shown is the program's own state (the menus hidden or
// shown), never a height read back from the window manager: a window manager
// that refuses the compact height, or answers late with a frame of its own
// (KWin's thick title bar), cannot make the click ask for the compact view
// again, so the click always finds its way back to the full view.
void MainWindow::toggleCompactView() {
    // The large view takes no clicks on its surface.
    if (largeView_->isOn())
        return;
    if (!menus_.topMenusVisible()) {
        geometry_.setHeight(kFullHeight);
        menus_.setTopMenusVisible(*this, true);
    } else {
        geometry_.setHeight(kFullHeight);
        geometry_.setHeight(kCompactHeight);
        menus_.setTopMenusVisible(*this, false);
        // The menu bar held the client area taller than 800 allows; without
        // it the window can take that height now.
        geometry_.setHeight(kCompactHeight);
    }
}

// Escape: in the large view it leaves the full screen, then the large view;
// elsewhere it acts as a click on the window's surface.
void MainWindow::escapePressed() {
    if (largeView_->isFullScreen())
        largeView_->setFullScreen(false);
    else if (largeView_->isOn())
        setLargeClock(false);
    else
        toggleCompactView();
}

// ---- large clock view ----

void MainWindow::setLargeClock(bool on) {
    largeView_->setOn(on);
    showLargeViewState();
}

void MainWindow::showLargeViewState() {
    menus_.largeClock->setChecked(largeView_->isOn());
    menus_.fullScreen->setChecked(largeView_->isFullScreen());
    applyTitleRule();
}

// ---- colours, picture, defaults ----

void MainWindow::pickColor(Appearance::Part part) {
    // A cancelled dialog leaves the colour as it was.
    const auto chosen = platform_.dialogs.pickColor(this, lastPickedColor_);
    if (!chosen)
        return;
    lastPickedColor_ = *chosen;
    model_.appearance().setColor(part, *chosen);
}

void MainWindow::pickBackgroundPicture() {
    platform_.enterProgramFolder();
    // A cancelled chooser, and a file that is not a picture this program
    // reads (not a regular file, another format, too large), keep the
    // picture as it was.
    const auto file = platform_.dialogs.pickFile(this, kPictureFilter, QDir::currentPath());
    if (!file || file->isEmpty())
        return;
    const QImage image = readPictureFile(*file, kPictureFormats);
    if (image.isNull())
        return;
    setBackgroundPicture(QPixmap::fromImage(image));
}

const QPixmap& MainWindow::backgroundPicture() const { return panel_->picture(); }

void MainWindow::setBackgroundPicture(const QPixmap& p) { panel_->setPicture(p); }

// Back to the look and the alarms of a first start. Only the options are
// set: no option command runs, so tmrWWV is neither started nor stopped.
// Nothing is written here; the next save points write these values.
void MainWindow::restoreDefaults() {
    platform_.enterProgramFolder();
    model_.setReminderSoundFile(QString::fromLatin1(ClockModel::kDefaultSound));
    model_.setAnnouncementSoundFile(QString::fromLatin1(ClockModel::kDefaultSound));
    model_.appearance().resetToDefaults();
    model_.options().resetToDefaults();
    setBackgroundPicture(QPixmap());
}

// ---- settings ----

SettingsRecord MainWindow::currentSettings() const {
    SettingsRecord r;
    r.reminderSoundFile = model_.reminderSoundFile();
    r.announcementSoundFile = model_.announcementSoundFile();
    r.alarmOutput = model_.soundOutput();
    // A Wayland compositor tells a window nothing of its place: what the
    // window reads there is no position to keep.
    if (platform_.windows.nativeWayland()) {
        r.positionTop = storedTop_;
        r.positionLeft = storedLeft_;
    } else if (largeView_->isOn()) {
        // The place to keep is the one the window goes back to.
        r.positionTop = largeView_->homeTop();
        r.positionLeft = largeView_->homeLeft();
    } else {
        r.positionTop = geometry_.top();
        r.positionLeft = geometry_.left();
    }
    const Appearance& look = model_.appearance();
    r.backColor = look.color(Appearance::Part::Background);
    r.localTimeColor = look.color(Appearance::Part::LocalTime);
    r.localLabelColor = look.color(Appearance::Part::LocalLabel);
    r.utcTimeColor = look.color(Appearance::Part::UtcTime);
    r.utcLabelColor = look.color(Appearance::Part::UtcLabel);
    r.timeZone = model_.zone().timeZoneText();
    r.silentAlarm = model_.options().silentAlarm();
    r.reminderSound = model_.options().reminderSound();
    r.announcementSound = model_.options().announcementSound();
    r.notify = model_.options().notify();
    r.followSystemZone = model_.zone().followsSystemZone();
    r.alwaysOnTop = model_.options().alwaysOnTop();
    r.trayIcon = model_.options().trayIcon();
    // Written once it was stored or the large view is shown: with the view
    // never used the settings file stays as it was.
    if (largeClockStored_ || largeView_->isOn())
        r.largeClock = largeView_->isOn();
    if (model_.onAir().settingsKept())
        r.transmit = model_.onAir().settings();
    return r;
}

void MainWindow::loadSettings() {
    SettingsRecord r = currentSettings();
    firstStart_ = !settingsStored(platform_.settings);
    readSettings(platform_.settings, r);
    storedTop_ = r.positionTop;
    storedLeft_ = r.positionLeft;
    model_.setReminderSoundFile(r.reminderSoundFile);
    model_.setAnnouncementSoundFile(r.announcementSoundFile);
    model_.setSoundOutput(r.alarmOutput);

    // A position out of range ends at 0 on its own axis. It goes there
    // straight, so that an absurd stored number ("1e300") never reaches the
    // window system; the window is then read back, as it has the last word.
    // With no position stored the window keeps its placement at creation,
    // which puts the client area, not the frame, at its corner: until the
    // window manager has framed the window, its frame and client area start
    // at the same point, and setting the frame there would move it.
    if (r.positionTop)
        geometry_.setTop(clampPosition(*r.positionTop, kMaxTopTwips));
    if (geometry_.top() < 0 || geometry_.top() > kMaxTopTwips)
        geometry_.setTop(0);
    if (r.positionLeft)
        geometry_.setLeft(clampPosition(*r.positionLeft, kMaxLeftTwips));
    if (geometry_.left() < 0 || geometry_.left() > kMaxLeftTwips)
        geometry_.setLeft(0);

    Appearance& look = model_.appearance();
    look.setColor(Appearance::Part::Background, r.backColor);
    look.setColor(Appearance::Part::LocalTime, r.localTimeColor);
    look.setColor(Appearance::Part::LocalLabel, r.localLabelColor);
    look.setColor(Appearance::Part::UtcTime, r.utcTimeColor);
    look.setColor(Appearance::Part::UtcLabel, r.utcLabelColor);

    // The options' marks only: no command runs.
    model_.options().setSilentAlarm(r.silentAlarm);
    model_.options().setReminderSound(r.reminderSound);
    model_.options().setAnnouncementSound(r.announcementSound);
    model_.options().setNotify(r.notify);
    model_.options().setAlwaysOnTop(r.alwaysOnTop);
    model_.options().setTrayIcon(r.trayIcon);

    model_.zone().setFollowSystemZone(r.followSystemZone);
    model_.zone().restore(r.timeZone);
    model_.onAir().restore(r.transmit);
    largeClockStored_ = r.largeClock.has_value();
    if (r.largeClock.value_or(false))
        setLargeClock(true);
}

void MainWindow::saveMainSettings() { writeMainSettings(platform_.settings, currentSettings()); }

// ---- shut-down ----

void MainWindow::closeEvent(QCloseEvent* e) {
    if (ended_) {
        e->accept();
        return;
    }
    ended_ = true;
    model_.endSounds();
    flash_->stop();
    const std::optional<SettingsProblem> problem = saveAllSettings();
    windows_->unloadAll();
    e->accept();
    endProgramTelling(problem);
}

// The window manager asking the main window to close (its close box, a task
// bar's Close, Alt+F4) while a modal dialog is open, such as the zone dialog
// that a start with no readable settings shows: Qt would drop the request,
// and the program would not end. It runs the close sequence, which closes
// the dialog.
bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (!ended_ && QApplication::activeModalWidget() != nullptr && isWindowCloseRequest(eventType, message)) {
        QMetaObject::invokeMethod(this, &MainWindow::close, Qt::QueuedConnection);
        return true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::exitProgram() {
    if (ended_)
        return;
    ended_ = true;
    model_.endSounds();
    flash_->stop();
    const bool saved = writeMainSettings(platform_.settings, currentSettings());
    const std::optional<SettingsProblem> problem =
        saved ? std::nullopt : platform_.settings.lastWriteProblem();
    windows_->unloadAll();
    endProgramTelling(problem);
}

void MainWindow::closeAtSessionEnd() {
    sessionEnding_ = true;
    // Already closed by the operator, the box about the settings still open.
    if (unsavedBox_) {
        unsavedBox_->deleteLater();
        platform_.windows.endProgram();
        return;
    }
    close();
}

// Both save points of the close sequence, each tried whatever the other
// did; the first cause of trouble, when either did not save.
std::optional<SettingsProblem> MainWindow::saveAllSettings() {
    const SettingsRecord r = currentSettings();
    std::optional<SettingsProblem> problem;
    if (!writeAlarmFiles(platform_.settings, r))
        problem = platform_.settings.lastWriteProblem();
    if (!writeMainSettings(platform_.settings, r) && !problem)
        problem = platform_.settings.lastWriteProblem();
    return problem;
}

// The store has said the problem on standard error. An operator who closed
// the program is told in a box too, what was not saved and where, and the
// program ends when the box is closed; at the system's close nothing waits.
void MainWindow::endProgramTelling(const std::optional<SettingsProblem>& problem) {
    if (!problem || sessionEnding_) {
        platform_.windows.endProgram();
        return;
    }
    hide();
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Lumetick"),
        QStringLiteral("Lumetick could not save its settings to %1: %2.\n\n"
                       "The options, colours, time zone, alarm sounds and window position of this session "
                       "are lost.")
            .arg(problem->path, problem->reason),
        QMessageBox::Ok);
    box->setObjectName(QStringLiteral("settingsNotSavedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    unsavedBox_ = box;
    connect(box, &QMessageBox::finished, this, [this] { platform_.windows.endProgram(); });
    box->show();
}

void MainWindow::saveBeforeForcedExit() {
    if (ended_)
        return;
    ended_ = true;
    model_.endSounds();
    const SettingsRecord r = currentSettings();
    writeAlarmFiles(platform_.settings, r);
    writeMainSettings(platform_.settings, r);
}

// Not while the program ends: the window is going away, and a box must
// neither hold nor delay that; the store has said it on standard error.
void MainWindow::reportSettingsNotSaved() {
    const std::optional<SettingsProblem> problem = platform_.settings.lastWriteProblem();
    if (!problem || settingsProblemShown_ || ended_)
        return;
    settingsProblemShown_ = true;
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Lumetick"),
        QStringLiteral("Lumetick could not save its settings to %1: %2").arg(problem->path, problem->reason),
        QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The timers and the clock go on while it is open.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace lumetick
