// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/MainMenus.h"
#include "ui/Platform.h"
#include "ui/WindowGeometry.h"

#include "model/Appearance.h"
#include "system/SettingsStore.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QWindow>

#include <deque>
#include <functional>
#include <optional>

namespace lumetick {

class ClockModel;
class ClockPanel;
class LargeView;
class Options;
class OtherWindows;
class SilentFlash;
class TrayIcon;
struct WindowSettings;

// The main window (`MainWindow`): the UTC and local clocks side by side, the
// alarm-clock picture that starts and stops the station ID reminder, the
// menu bar and the compact view. It shows the model and turns clicks, keys
// and menu commands into model calls; the model's timers drive it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Platform& platform, ClockModel& model, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence; returns when start-up has ended (on a first
    // start, after the zone dialog was left).
    void start();
    bool hasEnded() const { return ended_; }

    // File > Exit: saves the main settings, unloads the other windows and
    // ends the program.
    void exitProgram();

    // The system ending the program (a termination signal, the end of the
    // session): the close sequence without any box that would wait for the
    // operator; what could not be saved is said on standard error only.
    void closeAtSessionEnd();

    // The saves of the close sequence and nothing else, for a process that
    // is being ended from under the window (the display has gone): no window
    // is touched. Does nothing once the program has ended.
    void saveBeforeForcedExit();

    // After a save point that did not save: tells the operator once per run,
    // in a box that blocks nothing, why the settings could not be saved.
    void reportSettingsNotSaved();

    // The outer position and size in twips, as the settings store them.
    WindowGeometry& outerGeometry() { return geometry_; }
    const WindowGeometry& outerGeometry() const { return geometry_; }

    const QPixmap& backgroundPicture() const;
    void setBackgroundPicture(const QPixmap& p);

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void watchNativeWindow();
    void connectMenus();
    void connectModel();
    void showOptions();
    void applyTitleRule();
    // The user's commands: run now, or held in order while a sound plays.
    void whenFree(std::function<void()> command);
    void connectCommand(QAction* item, std::function<void()> command);
    void optionCommand(QAction* item, bool (Options::*value)() const, void (ClockModel::*command)(bool));
    void runHeldCommands();
    bool commandsWait() const;

    void hideMenus();
    void toggleCompactView();
    void escapePressed();
    void showLargeViewState();
    void setLargeClock(bool on);
    void pickColor(Appearance::Part part);
    void pickBackgroundPicture();
    void restoreDefaults();

    void loadSettings();
    // The window's own part of the settings: its place and view.
    WindowSettings windowSettings() const;
    void saveMainSettings();
    std::optional<SettingsProblem> saveAllSettings();
    void endProgramTelling(const std::optional<SettingsProblem>& problem);

    Platform& platform_;
    ClockModel& model_;
    ClockPanel* panel_ = nullptr;
    MainMenus menus_;
    WindowGeometry geometry_;
    SilentFlash* flash_ = nullptr;
    LargeView* largeView_ = nullptr;
    // mnuItemLargeClock is written: it was stored when the program started,
    // or the large view has been shown since.
    bool largeClockStored_ = false;
    OtherWindows* windows_ = nullptr;
    TrayIcon* tray_ = nullptr;
    // The colour dialog opens on the colour it reported last.
    OleColor lastPickedColor_ = 0;
    bool ended_ = false;
    // Commands given while a sound played, in order.
    std::deque<std::function<void()>> heldCommands_;
    bool runningHeld_ = false;
    bool settingsProblemShown_ = false;
    // The program is being ended by the system: no box may hold the end.
    bool sessionEnding_ = false;
    // The box that tells, at a close, what could not be saved; the program
    // ends when it is closed.
    QPointer<QMessageBox> unsavedBox_;
    // The position read from the settings, saved again as it was where the
    // window system does not tell the window where it is.
    std::optional<double> storedTop_;
    std::optional<double> storedLeft_;
    // The native window whose size reports the window geometry hears.
    QPointer<QWindow> watchedNativeWindow_;
};

} // namespace lumetick
