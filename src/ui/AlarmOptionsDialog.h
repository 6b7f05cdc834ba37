// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AlarmEvent.h"
#include "sound/SoundOutput.h"
#include "ui/DialogSupport.h"

#include <QList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace lumetick {

class ClockModel;
struct Platform;

// The alarm options dialog: choose and listen to the ID reminder sound and
// the WWV announcement sound, each at a volume of its own, and choose the
// sound server's output the alarms play on. The chosen paths live in
// IDAlarm and WWVAlarm, the output and volumes in the model's SoundOutput;
// the dialog shows them, and names the file each alarm plays.
class AlarmOptionsDialog : public FixedDialog {
    Q_OBJECT
public:
    AlarmOptionsDialog(ClockModel& model, const Platform& platform, QWidget* parent);
    ~AlarmOptionsDialog() override;

    void chooseAlarmFile(AlarmKind which);
    void testAlarm(AlarmKind which);
    void okClicked();
    void exitClicked();

signals:
    // A save point of the dialog did not save the alarm files.
    void settingsNotSaved();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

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
    QSlider* sldIDVolume = nullptr;
    QSpinBox* spnIDVolume = nullptr;
    QSlider* sldWWVVolume = nullptr;
    QSpinBox* spnWWVVolume = nullptr;
    QComboBox* cboDevice = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuOpen = nullptr;
    QAction* mnuItemID = nullptr;
    QAction* mnuItemWWV = nullptr;
    QAction* mnuExit = nullptr;
    void createControls();
    void createMenus();
    void showFileNames();
    void volumeControls(AlarmKind which, QSlider*& slider, QSpinBox*& spin);
    // Fills the output list: the system's default first, then the server's
    // outputs, and the chosen one also while the server does not have it.
    void showDevices(const QList<SoundDevice>& devices);
    void unload();

    void saveAlarmFiles();

    ClockModel& model_;
    // A test sound of this dialog plays: its caption is up.
    bool testing_ = false;
    const Platform& platform_;
};

} // namespace lumetick
