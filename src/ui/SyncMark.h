// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/ClockSync.h"

#include <QWidget>

namespace lumetick {

// The mark beside "UTC" while the system clock is not synchronised: an
// amber dot with a dark rim, which reads on a light and on a dark
// background alike, and whose tooltip says the clock's state. Hidden while
// the clock is in step (or its state is not known). The dot fills the
// widget's smaller side.
class SyncMark : public QWidget {
    Q_OBJECT
public:
    SyncMark(const char* name, QWidget* parent);
    void showStatus(const ClockSyncStatus& status);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace lumetick
