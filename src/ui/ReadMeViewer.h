// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/DialogSupport.h"

class QPlainTextEdit;
class QPushButton;

namespace lumetick {

struct Platform;

// The ReadMe viewer: "ReadMe.txt" from the program's folder in an editable
// text box. It reads the file once, when it is created; edits stay until the
// viewer is closed by its close box and are never saved.
class ReadMeViewer : public FixedDialog {
    Q_OBJECT
public:
    ReadMeViewer(const Platform& platform, QWidget* parent);

    void okClicked();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* clientArea = nullptr;
    QPlainTextEdit* txtHelp = nullptr;
    QPushButton* cmdOK = nullptr;
    void showPrompts();

    const Platform& platform_;
};

} // namespace lumetick
