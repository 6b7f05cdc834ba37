#pragma once

#include "dialogs/DialogSupport.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace lumetick {

class CommonDialog;
class Form1;

// The alarm options dialog: choose and listen to the ID reminder sound and
// the WWV announcement sound. The chosen paths live in IDAlarm and WWVAlarm;
// the dialog itself keeps only what its two labels say.
class frmAlarmOpts : public FixedDialog {
    Q_OBJECT
public:
    explicit frmAlarmOpts(Form1& form);
    ~frmAlarmOpts() override;

    enum Alarm { IDAlarmKind, WWVAlarmKind };

    void ChooseAlarmFile(Alarm which);
    void TestAlarm(Alarm which);
    void cmdOKClick();
    void mnuExitClick();

    CommonDialog& commonDialog() { return *CommonDialog1; }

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

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateControls();
    void CreateMenus();
    void FormLoad();
    void FormUnload();

    Form1& form_;
    std::unique_ptr<CommonDialog> CommonDialog1;
};

} // namespace lumetick
