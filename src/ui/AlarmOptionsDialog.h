// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/DialogSupport.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace lumetick {

class ClockModel;
struct Platform;

// The alarm options dialog: choose and listen to the ID reminder sound and
// the WWV announcement sound. The chosen paths live in IDAlarm and WWVAlarm;
// the dialog itself keeps only what its two labels say.
class AlarmOptionsDialog : public FixedDialog {
    Q_OBJECT
public:
    AlarmOptionsDialog(ClockModel& model, const Platform& platform, QWidget* parent);
    ~AlarmOptionsDialog() override;

    enum Alarm { IDAlarmKind, WWVAlarmKind };

    void chooseAlarmFile(Alarm which);
    void testAlarm(Alarm which);
    void okClicked();
    void exitClicked();

signals:
    // A save point of the dialog did not save the alarm files.
    void settingsNotSaved();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* clientArea = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdSelectID = nullptr;
    QLabel* lblID = nullptr;
    QPushButton* cmdTestID = nullptr;
    QPushButton* cmdSelectWWV = nullptr;
    QLabel* lblWWV = nullptr;
    QPushButton* cmdTestWWV = nullptr;
    QPushButton* cmdOK = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuOpen = nullptr;
    QAction* mnuItemID = nullptr;
    QAction* mnuItemWWV = nullptr;
    QAction* mnuExit = nullptr;
    void createControls();
    void createMenus();
    void showPrompts();
    void unload();

    void saveAlarmFiles();

    ClockModel& model_;
    // A test sound of this dialog plays: its caption is up.
    bool testing_ = false;
    const Platform& platform_;
};

} // namespace lumetick
