// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OleColor.h"

#include <QObject>

namespace lumetick {

// The colours of the main window and its clock labels, as the program's
// 32-bit colour values (turned into a paint colour only by the window).
class Appearance : public QObject {
    Q_OBJECT
public:
    enum class Part { Background, LocalTime, LocalLabel, UtcTime, UtcLabel };

    using QObject::QObject;

    OleColor color(Part part) const;
    void setColor(Part part, OleColor c);
    // The colours of a first start.
    void resetToDefaults();
    static OleColor defaultColor(Part part);

signals:
    void colorChanged(Appearance::Part part, OleColor color);

private:
    OleColor background_ = defaultColor(Part::Background);
    OleColor localTime_ = defaultColor(Part::LocalTime);
    OleColor localLabel_ = defaultColor(Part::LocalLabel);
    OleColor utcTime_ = defaultColor(Part::UtcTime);
    OleColor utcLabel_ = defaultColor(Part::UtcLabel);
};

} // namespace lumetick
