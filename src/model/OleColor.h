// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lumetick {

// The program's 32-bit colour: 0x00BBGGRR, or 0x80 in the top byte and a
// system colour index in the low byte.
using OleColor = std::uint32_t;

constexpr OleColor kButtonFace = 0x8000000F;
constexpr OleColor kButtonText = 0x80000012;
constexpr OleColor kRed = 0x000000FF;
constexpr OleColor kBlue = 0x00FF0000;
constexpr OleColor kLightYellow = 0x00C0FFFF;

constexpr bool isSystemColor(OleColor c) { return (c & 0xFF000000u) == 0x80000000u; }
constexpr bool isValidOleColor(OleColor c) {
    return (c & 0xFF000000u) == 0 || (isSystemColor(c) && (c & 0x00FFFF00u) == 0);
}
constexpr int systemColorIndex(OleColor c) { return int(c & 0xFFu); }
constexpr int redOf(OleColor c) { return int(c & 0xFFu); }
constexpr int greenOf(OleColor c) { return int((c >> 8) & 0xFFu); }
constexpr int blueOf(OleColor c) { return int((c >> 16) & 0xFFu); }
constexpr OleColor rgbColor(int r, int g, int b) {
    return OleColor(r & 0xFF) | (OleColor(g & 0xFF) << 8) | (OleColor(b & 0xFF) << 16);
}

} // namespace lumetick
