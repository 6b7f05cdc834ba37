#pragma once

#include "app/AppState.h"
#include "app/Platform.h"
#include "platform/OleColor.h"
#include "platform/Timer.h"
#include "platform/Twips.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <memory>

class QMenu;
class QAction;

namespace lumetick {

class ClickLabel;
class CommonDialog;
class FormSurface;
class frmTZone;
class frmAlarmOpts;
class FormAbout;
class frmHelp;

// The main window: the UTC and local clocks side by side, the alarm-clock
// picture that starts and stops the station ID reminder, the menu bar and the
// compact view. It owns the program's timers Timer1, tmrID, tmrWWV and
// tmrSilent.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(Platform& platform, AppState& state, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence; returns when start-up has ended (on a first
    // start, after the zone dialog was hidden).
    void Load();

    // The title rule: the UTC clock and " Zulu" while minimized, TitleText
    // otherwise. Runs on every tick and every change of size or state.
    void ApplyTitleRule();
    void ShowZuluCaption();

    // Shut-down sequences.
    void mnuItemExitClick();
    void UnloadOtherWindows();
    bool hasEnded() const { return ended_; }
    // After a save point that did not save: tells the operator once per run,
    // in a box that blocks nothing, why the settings could not be saved.
    void ReportSettingsNotSaved();
    // The saves of the close sequence and nothing else, for a process that
    // is being ended from under the window (the display has gone): no window
    // is touched. Does nothing once the program has ended.
    void SaveBeforeForcedExit();

    // Menu commands.
    void mnuItemHideMenusClick();
    void FormSurfaceClick();
    void mnuItemAlarmSettingsClick();
    void mnuItemTimeZoneClick();
    void mnuItemAboutClick();
    void mnuReadMeClick();
    void mnuHelpFileClick();
    void PickColorFor(int target);
    void mnuBackPictureClick();
    void mnuItemDefaultsClick();

    // Station ID reminder, WWV announcement and the silent screen alarm.
    void ToggleIDReminder();
    void tmrIDTick();
    void CheckWWVTrigger(int minute, int second);
    void tmrWWVTick();
    void tmrSilentTick();
    void ShowSilentAlarm();
    void FlashFromNormal();
    void FlashFromMinimized();
    void SettleFlashEnd(Qt::WindowStates target);
    void CheckFlashEnd(bool exposure);
    bool flashSettling() const;

    // Outer position and size in twips. Sizes set by the program read back
    // exactly as set until the window system changes them.
    double outerLeftTwips() const;
    double outerTopTwips() const;
    double outerWidthTwips() const;
    double outerHeightTwips() const;
    void setOuterLeftTwips(double t);
    void setOuterTopTwips(double t);
    void setOuterWidthTwips(double t);
    void setOuterHeightTwips(double t);
    double dpi() const;

    // Colours of the window and its labels.
    OleColor backColor() const { return backColor_; }
    void setBackColor(OleColor c);
    void setBackgroundPicture(const QPixmap& p);
    const QPixmap& backgroundPicture() const { return picture_; }

    Platform& platform() { return p_; }
    AppState& state() { return s_; }
    CommonDialog& commonDialog() { return *CommonDialog1; }

    // Controls.
    ClickLabel* Picture1 = nullptr;
    ClickLabel* lblIDStatus = nullptr;
    ClickLabel* lblUTC = nullptr;
    ClickLabel* lblLocal = nullptr;
    ClickLabel* lblLocalTime = nullptr;
    ClickLabel* lblUTCTime = nullptr;
    FormSurface* surface = nullptr;

    // Timers.
    std::unique_ptr<Timer> Timer1;
    std::unique_ptr<Timer> tmrID;
    std::unique_ptr<Timer> tmrWWV;
    std::unique_ptr<Timer> tmrSilent;

    // Menus.
    QMenu* mnuFile = nullptr;
    QMenu* mnuSettings = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuColorsItem = nullptr;
    QMenu* mnuBackground = nullptr;
    QAction* mnuItemHideMenus = nullptr;
    QAction* mnuItemViewMenus = nullptr;
    QAction* mnuItemExit = nullptr;
    QAction* mnuItemStartStop = nullptr;
    QAction* mnuItemAlarmSettings = nullptr;
    QAction* mnuItemTimeZone = nullptr;
    QAction* mnuItemSilent = nullptr;
    QAction* mnuItemID = nullptr;
    QAction* mnuItemWWV = nullptr;
    QAction* mnuItemBackColor = nullptr;
    QAction* mnuBackPicture = nullptr;
    QAction* mnuItemLocalColor = nullptr;
    QAction* mnuLocalTimeLabel = nullptr;
    QAction* mnuItemUTCColor = nullptr;
    QAction* mnuUTCTimeLabel = nullptr;
    QAction* mnuItemDefaults = nullptr;
    QAction* mnuHelpFile = nullptr;
    QAction* mnuReadMe = nullptr;
    QAction* mnuItemAbout = nullptr;

    // The other windows, while they exist.
    QPointer<frmTZone> zoneDialog;
    QPointer<frmAlarmOpts> alarmOptions;
    QPointer<FormAbout> aboutBox;
    QPointer<frmHelp> readMeViewer;
    QPointer<QWidget> helpViewer;

    // The colour targets of PickColorFor.
    enum ColorTarget { BackColorTarget, LocalTimeTarget, LocalLabelTarget, UTCTimeTarget, UTCLabelTarget };

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CreateControls();
    void CreateMenus();
    void Timer1Tick();
    void SetTopMenusVisible(bool visible);
    QMargins frameMargins() const;
    void ReapplyOuterSizeIfFrameChanged();
    void SettleOuterSize();
    void ApplyOuterSize(bool applyWidth, bool applyHeight);

    Platform& p_;
    AppState& s_;
    std::unique_ptr<CommonDialog> CommonDialog1;
    OleColor backColor_ = kButtonFace;
    QPixmap picture_;
    bool ended_ = false;
    bool settled_ = false;
    bool settingsProblemShown_ = false;
    // How long after a flash the window system's answers are checked
    // against its end state.
    static constexpr int kFlashSettleMs = 2000;
    Qt::WindowStates flashEnd_ = Qt::WindowNoState;
    QDeadlineTimer flashSettleUntil_;
    bool watchingWindow_ = false;

    TwipsLength left_, top_, width_, height_;
    QMargins lastMargins_;
};

} // namespace lumetick
