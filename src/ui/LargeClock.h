// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Appearance.h"
#include "system/ClockSync.h"

#include <QWidget>

namespace lumetick {

class ClickLabel;
class ClockModel;
class SyncMark;

// The large clock view's surface: the UTC and local clocks as large as the
// window lets them be, each under its caption, and below them a line with
// the title while it says more than "Lumetick" (the reminder's countdown, an
// alarm's caption). The clocks stand one above the other or side by side,
// whichever gives the larger digits. Fonts are fitted to the window when its
// size changes and when a clock's text changes its shape (another number of
// characters), never on an ordinary tick.
class LargeClock : public QWidget {
    Q_OBJECT
public:
    LargeClock(ClockModel& model, Appearance& appearance, QWidget* parent);

    void showClockSync(const ClockSyncStatus& status);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A click on the large view changes nothing: the operator glancing at
    // the clock may brush the mouse.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ClickLabel* makeLabel(const char* name);
    void showClockText(ClickLabel* clock, const QString& text);
    void showTitle(const QString& title);
    void showColor(Appearance::Part part, OleColor color);
    void fit();
    void fitTitle();

    ClockModel& model_;
    ClickLabel* utcCaption_ = nullptr;
    ClickLabel* utcTime_ = nullptr;
    ClickLabel* localCaption_ = nullptr;
    ClickLabel* localTime_ = nullptr;
    ClickLabel* title_ = nullptr;
    SyncMark* syncMark_ = nullptr;
    QRect titleArea_;
};

} // namespace lumetick
