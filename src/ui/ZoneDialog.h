// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lumetick {

class ZoneClock;
class ClockModel;

// The zone selection dialog (`ZoneDialog`): a list of the 29 zones, the
// current zone's description (the followed zone's name and offset while the
// UTC clock follows the system zone), the tick box that makes it follow, and
// O&K. It shows and sets the model's zone;
// made when first shown (or asked for at start-up), it lives, hidden between
// showings, until the program ends.
class ZoneDialog : public QDialog {
    Q_OBJECT
public:
    ZoneDialog(ClockModel& model, QWidget* parent);

    // Start-up was left without a choice of zone.
    void noteNoneSelected();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

public slots:
    // Escape, too, is a way of leaving the dialog, and it leaves it like O&K.
    void reject() override;

private:
    // What the description line says.
    enum class Note { Nothing, Description, MustSelect, NoneSelected };

    void ok();
    void promptIfNoZone();
    void showZone();
    void setNote(Note note);
    void showFollowing();
    void showDescription();

    ZoneClock& zone_;
    QComboBox* combo_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* description_ = nullptr;
    QCheckBox* follow_ = nullptr;
    QPushButton* ok_ = nullptr;
    Note note_ = Note::Nothing;
};

} // namespace lumetick
