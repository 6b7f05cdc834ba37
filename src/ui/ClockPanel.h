// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Appearance.h"
#include "system/ClockSync.h"
#include "model/Reminder.h"

#include <QPixmap>
#include <QWidget>

namespace lumetick {

class ClickLabel;
class ClockModel;
class LargeClock;
class SyncMark;

// The main window's client surface: the UTC and local clocks with their
// captions, the alarm-clock picture and the "Start QSO"/"Stop QSO" control,
// on the background colour and picture. It shows the model and reports
// clicks: on the picture or the control (start or stop the reminder), and on
// any part of the surface that no control covers.
class ClockPanel : public QWidget {
    Q_OBJECT
public:
    ClockPanel(ClockModel& model, Appearance& appearance, QWidget* parent);

    void setPicture(const QPixmap& p);
    const QPixmap& picture() const { return picture_; }
    // The tooltips of the running program (a first start shows others until
    // start-up has finished).
    void showRunningTips();
    // The system clock's synchronisation: the UTC clock's tooltip, and a
    // mark beside its caption while the clock is not synchronised.
    void showClockSync(const ClockSyncStatus& status);
    // The large clock view in place of the controls of the other views.
    void setLargeView(bool on);
    bool largeView() const;

    // Nothing here may keep the window from shrinking to the compact view.
    QSize minimumSizeHint() const override { return {0, 0}; }
    QSize sizeHint() const override { return {0, 0}; }

signals:
    void surfaceClicked();
    // A click on one of the clocks or their captions, which are no controls.
    void clockClicked();
    void reminderToggleRequested();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ClickLabel* clockLabel(const char* name, const QString& text, int left, int width, bool border);
    void showReminderState(Reminder::State state);
    void showColor(Appearance::Part part, OleColor color);

    Appearance& appearance_;
    ClickLabel* picture1_ = nullptr;
    ClickLabel* idStatus_ = nullptr;
    ClickLabel* utcCaption_ = nullptr;
    ClickLabel* localCaption_ = nullptr;
    ClickLabel* localTime_ = nullptr;
    ClickLabel* utcTime_ = nullptr;
    SyncMark* syncMark_ = nullptr;
    LargeClock* large_ = nullptr;
    QPixmap picture_;
};

} // namespace lumetick
