// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/LocalClockText.h"

namespace lumetick {

QString localTimeFormat(const QLocale& locale) {
    const QString f = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar ch = f.at(i);
        // Quote marks are copied and toggle a literal run, so a t inside quoted text stays as text
        // rather than being taken as the zone field.
        if (ch == u'\'') {
            quoted = !quoted;
            out += ch;
            continue;
        }
        if (!quoted && ch == u't') {
            // Drop the zone field, and brackets that only held it.
            while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'(' || out.back() == u'['))
                out.chop(1);
            // Skips the rest of a repeated zone field and any closing bracket, so "HH:mm:ss (t)"
            // becomes "HH:mm:ss".
            while (i + 1 < f.size() && (f.at(i + 1) == u't' || f.at(i + 1) == u')' || f.at(i + 1) == u']'))
                ++i;
            continue;
        }
        out += ch;
    }
    // Trimming removes spaces left when the zone field came first.
    return out.trimmed();
}

QString localClockText(const QTime& t, const QLocale& locale) { return locale.toString(t, localTimeFormat(locale)); }

} // namespace lumetick
