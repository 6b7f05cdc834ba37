#include "zones/ZoneDialog.h"

#include "app/Form1.h"

namespace lumetick {

frmTZone::frmTZone(Form1& form) : QDialog(&form) {}

void RestoreTimeZone(Form1& form) {
    if (!form.zoneDialog)
        form.zoneDialog = new frmTZone(form);
}

void PromptForTimeZone(Form1&) {}

} // namespace lumetick
