#pragma once

#include "dialogs/DialogSupport.h"

class QFrame;
class QLabel;
class QPushButton;

namespace lumetick {

class Form1;

// The About box: the program's name and version, a paragraph about it and
// a short note on its terms.
class FormAbout : public FixedDialog {
    Q_OBJECT
public:
    explicit FormAbout(Form1& form);

    void cmdOKClick();

    QWidget* clientArea = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Form1& form_;
};

} // namespace lumetick
