#pragma once

#include <QDialog>

namespace lumetick {

class Form1;

// The zone selection dialog (placeholder until the zone dialog lands).
class frmTZone : public QDialog {
    Q_OBJECT
public:
    explicit frmTZone(Form1& form);
};

void RestoreTimeZone(Form1& form);
void PromptForTimeZone(Form1& form);

} // namespace lumetick
