#pragma once

#include "platform/Timer.h"
#include "zones/ZoneTable.h"

#include <QDialog>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace lumetick {

class Form1;

// The zone selection dialog. It owns the 29 zone timers, one per zone, of
// which at most one runs: the selected zone's, writing the main window's UTC
// clock twice a second. The dialog is created hidden at start-up and lives,
// hidden between showings, until the program ends, so hiding it never stops
// the UTC clock.
class frmTZone : public QDialog {
    Q_OBJECT
public:
    explicit frmTZone(Form1& form);
    ~frmTZone() override;

    // Makes zone k (0 to 28) the current zone: TimeZone, the description and
    // the timers, all 29 set in one step.
    void SelectZone(ZoneIndex k);
    // The O&K button: hides the dialog, which ends a modal showing.
    void cmdOKClick();
    // Runs whenever the dialog is drawn: prompts for a zone while none was
    // ever chosen and the description is still empty.
    void FormPaint();
    // A zone timer's tick: one reading of the local clock, shown as UTC.
    void UpdateUtcClock(const ZoneEntry& zone);

    // The zone timer named `name` (a TimerName of the zone table), or null.
    Timer* timerNamed(const QString& name) const;

    QComboBox* Combo1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblTimeCalc = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

public slots:
    void reject() override;

private:
    void Combo1Click(int index);

    Form1& form_;
    std::array<std::unique_ptr<Timer>, kZoneCount> zoneTimers_;
};

// Start-up: creates the dialog hidden and starts the timer of the zone that
// the stored TimeZone text selects, if any.
void RestoreTimeZone(Form1& form);
// Start-up's last step: with no zone stored, shows the dialog modally and
// notes "None Selected" when it was left without a choice.
void PromptForTimeZone(Form1& form);

} // namespace lumetick
