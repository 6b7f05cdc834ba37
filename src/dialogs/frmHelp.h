#pragma once

#include "dialogs/DialogSupport.h"

class QPlainTextEdit;
class QPushButton;

namespace lumetick {

class Form1;

// The ReadMe viewer: "ReadMe.txt" from the program's folder in an editable
// text box. It reads the file once, when it is created; edits stay until the
// viewer is closed by its close box and are never saved.
class frmHelp : public FixedDialog {
    Q_OBJECT
public:
    explicit frmHelp(Form1& form);

    void cmdOKClick();

    QWidget* clientArea = nullptr;
    QPlainTextEdit* txtHelp = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FormLoad();

    Form1& form_;
};

} // namespace lumetick
