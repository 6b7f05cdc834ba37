// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/TransmitSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace lumetick {

class OnAir;

// Settings > Transmit Detection: whether the station ID reminder follows the
// transmitter, where the program learns that the station transmits (rigctld
// or flrig through Hamlib, or the UDP status of WSJT-X and JTDX), and how
// long without a transmission ends a contact. "&OK" hands the settings to
// transmit detection, which takes them at once; "Cancel" leaves them. The
// line at the bottom says what the source is doing now.
class TransmitDialog : public QDialog {
    Q_OBJECT
public:
    TransmitDialog(OnAir& onAir, QWidget* parent);

    // The settings as the controls show them.
    TransmitSettings chosen() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load(const TransmitSettings& s);
    void sourceChosen();
    void accepted();

    OnAir& onAir_;
    QCheckBox* enabled_ = nullptr;
    QComboBox* source_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* rigHost_ = nullptr;
    QSpinBox* rigPort_ = nullptr;
    QLineEdit* udpAddress_ = nullptr;
    QSpinBox* udpPort_ = nullptr;
    QSpinBox* idleMinutes_ = nullptr;
    QLabel* status_ = nullptr;
    // The idle time as loaded, in seconds, kept while the minutes shown are
    // not changed (a stored time need not be whole minutes).
    int loadedIdleSeconds_ = 0;
};

} // namespace lumetick
