// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Appearance.h"

namespace lumetick {

// A value outside the five parts falls through the switch to the button-text colour.
OleColor Appearance::defaultColor(Part part) {
    switch (part) {
    case Part::Background: return kButtonFace;
    case Part::LocalTime: return kButtonText;
    case Part::LocalLabel: return kRed;
    case Part::UtcTime: return kButtonText;
    case Part::UtcLabel: return kBlue;
    }
    return kButtonText;
}

OleColor Appearance::color(Part part) const {
    switch (part) {
    case Part::Background: return background_;
    case Part::LocalTime: return localTime_;
    case Part::LocalLabel: return localLabel_;
    case Part::UtcTime: return utcTime_;
    case Part::UtcLabel: return utcLabel_;
    }
    return kButtonText;
}

// Picks the field for the part through a pointer; an unknown part leaves it null, so nothing
// changes and no signal goes out.
void Appearance::setColor(Part part, OleColor c) {
    OleColor* slot = nullptr;
    switch (part) {
    case Part::Background: slot = &background_; break;
    case Part::LocalTime: slot = &localTime_; break;
    case Part::LocalLabel: slot = &localLabel_; break;
    case Part::UtcTime: slot = &utcTime_; break;
    case Part::UtcLabel: slot = &utcLabel_; break;
    }
    if (slot == nullptr)
        return;
    *slot = c;
    // Sent even when c equals the stored colour.
    emit colorChanged(part, c);
}

void Appearance::resetToDefaults() {
    // Goes through setColor, so colorChanged is sent for each of the five parts.
    for (Part p : {Part::Background, Part::LocalTime, Part::LocalLabel, Part::UtcTime, Part::UtcLabel})
        setColor(p, defaultColor(p));
}

} // namespace lumetick
