// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Colors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lumetick {

namespace {
// System colour indexes and the palette roles that stand for them.
QPalette::ColorRole roleFor(int index) {
    switch (index) {
    case 0: return QPalette::Base;            // scroll bar
    case 1: return QPalette::Window;          // desktop
    case 2: return QPalette::Highlight;       // active caption
    case 3: return QPalette::Window;          // inactive caption
    case 4: return QPalette::Window;          // menu
    case 5: return QPalette::Base;            // window
    case 6: return QPalette::Shadow;          // window frame
    case 7: return QPalette::WindowText;      // menu text
    case 8: return QPalette::Text;            // window text
    case 9: return QPalette::HighlightedText; // caption text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Dark;            // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;      // button text
    case 20: return QPalette::Light;           // button highlight
    case 21: return QPalette::Shadow;          // 3-D dark shadow
    case 22: return QPalette::Midlight;        // 3-D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}
} // namespace

QColor toQColor(OleColor c, const QPalette& palette) {
    if (isSystemColor(c))
        return palette.color(QPalette::Active, roleFor(systemColorIndex(c)));
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

OleColor fromQColor(const QColor& c) { return rgbColor(c.red(), c.green(), c.blue()); }

namespace {
double linear(int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

bool isProgramTextColor(OleColor c) { return c == kRed || c == kBlue || c == kButtonText; }

// Keeps a widget's text colour readable when the desktop's palette changes
// (a switch between a light and a dark theme).
class TextColorKeeper final : public QObject {
public:
    TextColorKeeper(QWidget* w, OleColor c) : QObject(w), color(c) { w->installEventFilter(this); }
    OleColor color;
    void apply(QWidget* w) const {
        // The application's palette, none of whose roles is set on the
        // widget but this one: the rest keeps following the desktop.
        QPalette pal;
        const QColor text = textColorOn(color, pal.color(QPalette::Window), pal);
        // Setting the palette brings a palette change of its own: only a
        // different colour is set.
        if (w->palette().resolveMask() & (1 << QPalette::WindowText) && w->palette().color(QPalette::WindowText) == text)
            return;
        pal.setColor(QPalette::WindowText, text);
        w->setPalette(pal);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A window passes the desktop's change on to its controls as a
        // palette change.
        if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange)
            apply(static_cast<QWidget*>(o));
        return false;
    }
};
} // namespace

double relativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableShade(const QColor& text, const QColor& background) {
    if (contrastRatio(text, background) >= kTextContrast)
        return text.toRgb();
    const QColor hsl = text.toHsl();
    const int hue = hsl.hslHue();
    const int saturation = hsl.hslSaturation();
    const int lightness = hsl.lightness();
    // The nearest lightness, in either direction, that reads. Black and white
    // always reach 4.5:1 against any one colour, so one of the two does.
    for (int step = 1; step <= 255; ++step) {
        for (int l : {lightness - step, lightness + step}) {
            if (l < 0 || l > 255)
                continue;
            const QColor shade = QColor::fromHsl(hue, saturation, l).toRgb();
            if (contrastRatio(shade, background) >= kTextContrast)
                return shade;
        }
    }
    return relativeLuminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textColorOn(OleColor c, const QColor& background, const QPalette& palette) {
    const QColor drawn = toQColor(c, palette);
    return isProgramTextColor(c) ? readableShade(drawn, background) : drawn;
}

void setTextColor(QWidget* w, OleColor c) {
    TextColorKeeper* keeper = nullptr;
    // (findChild would take any child for a class without a meta-object.)
    for (QObject* child : w->children())
        if (auto* k = dynamic_cast<TextColorKeeper*>(child))
            keeper = k;
    if (keeper)
        keeper->color = c;
    else
        keeper = new TextColorKeeper(w, c);
    keeper->apply(w);
}

} // namespace lumetick
