// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "model/ClockModel.h"
#include "model/SettingsRecord.h"
#include "model/SettingsText.h"
#include "system/SettingsStore.h"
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
#include <QMouseEvent>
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
// top row up to the right edge of "Local", as high as its tallest part (the
// alarm-clock picture, 300 twips; the clocks' boxes are 255).
constexpr double kContentWidth = 3975;
constexpr double kClockRowHeight = 300;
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
    flash_ = new SilentFlash(*this, platform.windows);
    geometry_.setOnProgramPlace([this] { flash_->forgetPlace(); });
    largeView_ = new LargeView(*this, geometry_, menus_, *panel_);
    windows_ = new OtherWindows(model, platform, *this);
    new AlarmNotifier(model, *this);
    tray_ = new TrayIcon(model, platform.windows, *this);
    connectMenus();
    connectModel();
    connect(&model_, &ClockModel::clockSyncRead, panel_, &ClockPanel::showClockSync);
    model_.startClock();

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
    // Qt flips an option's tick on a click or a shortcut; the model's
    // command follows the tick (the announcement's also starts or stops
    // tmrWWV), and the tick follows the model when the model changes.
    optionCommand(menus_.silent, &Options::silentAlarm, &ClockModel::setSilentAlarm);
    optionCommand(menus_.reminderSound, &Options::reminderSound, &ClockModel::setReminderSound);
    optionCommand(menus_.announcementSound, &Options::announcementSound, &ClockModel::setAnnouncementSound);
    optionCommand(menus_.notify, &Options::notify, &ClockModel::setNotify);
    optionCommand(menus_.onTop, &Options::alwaysOnTop, &ClockModel::setAlwaysOnTop);
    optionCommand(menus_.trayIcon, &Options::trayIcon, &ClockModel::setTrayIcon);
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
    // The compact strip is one row of clocks and little else: a click on a
    // clock or its caption there brings the full view back as well, so that
    // the way back is anywhere on the strip but the alarm-clock picture. In
    // the full view the clocks take no clicks.
    connect(panel_, &ClockPanel::clockClicked, this, [this] {
        whenFree([this] {
            if (!menus_.topMenusVisible())
                toggleCompactView();
        });
    });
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
    connect(&model_, &ClockModel::titleChanged, this, [this](const QString& normal, const QString& minimized) {
        setWindowTitle(windowState() & Qt::WindowMinimized ? minimized : normal);
    });
    // The commands given during a sound run once the event loop has taken
    // what the sound's end set going.
    connect(&model_, &ClockModel::soundingChanged, this, [this](bool sounding) {
        if (!sounding)
            QMetaObject::invokeMethod(this, &MainWindow::runHeldCommands, Qt::QueuedConnection);
    });
    connect(&model_, &ClockModel::alarm, this, [this](const AlarmEvent& e) {
        if (e.flash)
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

// The option's command runs when the item's tick differs from the model's
// option (the user flipped it); a tick that only follows the model
// (showOptions) runs none. While commands wait, the item's flip goes back
// and is made again in its turn (connectCommand).
void MainWindow::optionCommand(QAction* item, bool (Options::*value)() const, void (ClockModel::*command)(bool)) {
    connect(item, &QAction::toggled, this, [this, value, command](bool on) {
        if (on == (model_.options().*value)() || commandsWait())
            return;
        (model_.*command)(on);
    });
    connectCommand(item, [] {});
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
    windows_->promptForZone(model_.firstStart());
}

// ---- title ----

// The model's title for the window's state: the UTC clock and " Zulu" while
// minimized, the title text otherwise, and the alarm's caption while its
// sound plays. Shown at each titleChanged, which every change of size or
// state asks for.
void MainWindow::applyTitleRule() { model_.showTitles(); }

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
    if (watched == watchedNativeWindow_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)
        && e->spontaneous())
        geometry_.windowSystemMoved();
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

// A press on the window's own area, where no control lies, is a press on
// its surface too. While the window manager has not yet answered a resize,
// the window system's window and the widgets differ in height for a moment:
// a click low in the compact view then falls below the clock panel, on the
// main window itself, and must switch the view all the same.
void MainWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        e->accept();
    else
        QMainWindow::mousePressEvent(e);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QMainWindow::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    whenFree([this] { toggleCompactView(); });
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
    flash_->forgetPlace();
    largeClockStored_ = largeClockStored_ || largeView_->isOn();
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
    model_.restoreDefaults();
    setBackgroundPicture(QPixmap());
}

// ---- settings ----

WindowSettings MainWindow::windowSettings() const {
    WindowSettings w;
    // A Wayland compositor tells a window nothing of its place: what the
    // window reads there is no position to keep.
    if (platform_.windows.nativeWayland()) {
        w.positionTop = storedTop_;
        w.positionLeft = storedLeft_;
    } else if (largeView_->homeTop()) {
        // The place to keep is the one the window goes back to.
        w.positionTop = largeView_->homeTop();
        w.positionLeft = largeView_->homeLeft();
    } else {
        w.positionTop = geometry_.top();
        w.positionLeft = geometry_.left();
    }
    // Written once it was stored or the large view has been shown: with the
    // view never used the settings file stays as it was.
    if (largeClockStored_)
        w.largeClock = largeView_->isOn();
    return w;
}

// The model reads the stored settings and takes its own; the window takes
// its place and view.
void MainWindow::loadSettings() {
    const SettingsRecord r = model_.loadSettings();
    storedTop_ = r.positionTop;
    storedLeft_ = r.positionLeft;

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

    largeClockStored_ = r.largeClock.has_value();
    if (r.largeClock.value_or(false))
        setLargeClock(true);
}

void MainWindow::saveMainSettings() { model_.saveMainSettings(windowSettings()); }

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
    const bool saved = model_.saveMainSettings(windowSettings());
    const std::optional<SettingsProblem> problem = saved ? std::nullopt : model_.lastSaveProblem();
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
std::optional<SettingsProblem> MainWindow::saveAllSettings() { return model_.saveAll(windowSettings()); }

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
    model_.saveAll(windowSettings());
}

// Not while the program ends: the window is going away, and a box must
// neither hold nor delay that; the store has said it on standard error.
void MainWindow::reportSettingsNotSaved() {
    const std::optional<SettingsProblem> problem = model_.lastSaveProblem();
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
