// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace lumetick {

// Twips are 1/1440 inch: 15 to the pixel at 96 dots per inch.
constexpr int kTwipsPerInch = 1440;

inline int twipsToPixels(double twips, double dpi) { return int(std::lround(twips * dpi / kTwipsPerInch)); }
inline double pixelsToTwips(int px, double dpi) { return px * kTwipsPerInch / dpi; }

// One window length (a position or a size) in twips that keeps the exact
// number the program set: a window set to 800 twips reads back 800 even though
// 800 twips is 53.33 pixels, for as long as the window system leaves the pixel
// value as it was set. Once the pixels change (the user dragged the frame),
// the length reads back from the pixels.
class TwipsLength {
public:
    // Records that the program asked for `twips`; returns the pixels to apply.
    int set(double twips, double dpi) {
        setTwips_ = twips;
        setPixels_ = twipsToPixels(twips, dpi);
        valid_ = true;
        return setPixels_;
    }
    // The length in twips, given the pixels the window has now.
    double read(int currentPixels, double dpi) const {
        if (valid_ && currentPixels == setPixels_)
            return setTwips_;
        return pixelsToTwips(currentPixels, dpi);
    }
    bool hasSetValue() const { return valid_; }
    double setTwips() const { return setTwips_; }

private:
    double setTwips_ = 0;
    int setPixels_ = 0;
    bool valid_ = false;
};

} // namespace lumetick
