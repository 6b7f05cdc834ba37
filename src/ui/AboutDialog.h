// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/DialogSupport.h"

class QFrame;
class QLabel;
class QPushButton;

namespace lumetick {

// The About box: the program's name and version, a paragraph about it and
// a short note on its terms; and, in a session that cannot give the program
// all it does elsewhere (native Wayland), what is missing there.
class AboutDialog : public FixedDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent, const QStringList& missingFeatures = {});

    void okClicked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* clientArea = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblSession = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace lumetick
