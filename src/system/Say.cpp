// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/Say.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace lumetick {

namespace {
// Characters that move the cursor, end a line, start an escape sequence or
// turn the direction of what follows: C0 and C1 controls, DEL, the line and
// paragraph separators, and the bidirectional embeddings, overrides and
// isolates.
bool needsEscape(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
           || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c || c == 0xfeff;
}

QString escapeOf(char32_t c) {
    switch (c) {
    case 0x1b: return QStringLiteral("\\e");
    case '\n': return QStringLiteral("\\n");
    case '\r': return QStringLiteral("\\r");
    case '\t': return QStringLiteral("\\t");
    default: break;
    }
    if (c < 0x100)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

qint64 monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
} // namespace

// The printable form of `text`, up to `limit` characters; sets `cut` when
// something was left out. An escape or a surrogate pair is never split.
QString printablePrefix(QStringView text, qsizetype limit, bool* cut) {
    QString out;
    out.reserve(std::min(text.size(), limit));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString piece;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            piece = text.sliced(i, 2).toString();
        else if (needsEscape(c.unicode()))
            piece = escapeOf(c.unicode());
        else
            piece = c;
        if (out.size() + piece.size() > limit) {
            *cut = true;
            return out;
        }
        out += piece;
        if (piece.size() == 2 && piece[0].isHighSurrogate())
            ++i;
    }
    return out;
}

QString printableText(QStringView text) {
    bool cut = false;
    return printablePrefix(text, std::numeric_limits<qsizetype>::max(), &cut);
}

QString shownText(QStringView text, int limit) {
    bool cut = false;
    const QString whole = printablePrefix(text, limit, &cut);
    if (!cut)
        return whole;
    bool shorter = false;
    return printablePrefix(text, limit - 1, &shorter) + QChar(0x2026);
}

Say::Say(Now now, Write write) : now_(std::move(now)), write_(std::move(write)) {}

void Say::line(const QString& cause, const QString& text) {
    const qint64 now = now_();
    // A program that names its causes never comes near the bound; should it,
    // the surplus shares one.
    const QString key = causes_.contains(cause) || causes_.size() < kMaxCauses ? cause : QStringLiteral("…");
    Cause& c = causes_[key];
    if (c.printed > 0 && now - c.windowStartMs < kWindowMs) {
        if (c.printed < kBurst) {
            ++c.printed;
        } else {
            ++c.held;
            return;
        }
    } else {
        c.windowStartMs = now;
        c.printed = 1;
    }
    QString whole = QStringLiteral("lumetick: ") + shownText(text, kSaidLineLimit);
    if (c.held > 0) {
        whole += QStringLiteral(" (%1 more like this were not printed)").arg(c.held);
        c.held = 0;
    }
    write_(whole.toLocal8Bit());
}

Say& Say::standardError() {
    static Say say(monotonicMs, [](const QByteArray& line) {
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    });
    return say;
}

void say(const QString& cause, const QString& text) { Say::standardError().line(cause, text); }

} // namespace lumetick
