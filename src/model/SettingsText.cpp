// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingsText.h"

#include <cmath>
#include <limits>

namespace lumetick {

// Converts between the settings store's texts and the program's values: numbers, colours, tick
// marks and positions. numericValue picks the leading number out of a text. colorOfText rounds
// that number through toInt32 to a signed 32-bit value and then checks it as a colour.
// booleanOfText accepts True or False in any case, or any finite number. The writers (colorText,
// tickText, positionText) produce texts in the forms these readers take.
double numericValue(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    // Only ASCII digits count, so a digit from another script ends the number there.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    qsizetype digits = i - digitsStart;
    if (i < n && text[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        digits += i - fracStart;
    }
    // With no digits, "-.e5" reads as 0, while "+.5" has one digit and reads as 0.5.
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // The exponent is kept only when digits follow it: "12e" reads as 12, and "1.5e3x" as 1500.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double v = text.mid(start, end - start).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return v;
}

std::optional<std::int32_t> toInt32(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    // With halves going to even, 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v); // default rounding: halves to even
    if (r < double(std::numeric_limits<std::int32_t>::min()) || r > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(r);
}

std::optional<OleColor> colorOfText(const QString& text) {
    const auto i = toInt32(numericValue(text));
    if (!i)
        return std::nullopt;
    const OleColor c = OleColor(std::uint32_t(*i));
    if (!isValidOleColor(c))
        return std::nullopt;
    return c;
}

QString colorText(OleColor c) { return QString::number(std::int32_t(c)); }

std::optional<bool> booleanOfText(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // "0" and "0.0" read as false and "-1" as true, while a text such as "yes" yields nothing.
    return v != 0;
}

QString tickText(bool ticked) { return ticked ? QStringLiteral("True") : QStringLiteral("False"); }

QString positionText(double twips) {
    // The value is narrowed to float first. A whole value under 1e9 is written as digits alone
    // (1440.0 gives "1440"); any other value gets seven significant digits (12.25 gives "12.25").
    const float f = float(twips);
    if (std::isfinite(f) && f == std::floor(f) && std::fabs(f) < 1e9)
        return QString::number(qint64(f));
    return QString::number(double(f), 'g', 7);
}

} // namespace lumetick
