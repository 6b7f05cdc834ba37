// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/TransmitSettings.h"

#include "system/Say.h"

namespace lumetick {

// Each source kind gets its own wording; rigctld and flrig show the rig host and port, while
// WSJT-X shows the UDP address or only the port.
QString transmitSourceName(const TransmitSettings& s) {
    // A host is at most 253 characters, yet shown it must leave room for
    // what the source says.
    const QString host = shownText(s.rigHost, kShownHostLimit);
    switch (s.source) {
    case TransmitSettings::Source::Rigctld: return QStringLiteral("rigctld at %1:%2").arg(host).arg(s.rigPort);
    case TransmitSettings::Source::Flrig: return QStringLiteral("flrig at %1:%2").arg(host).arg(s.rigPort);
    case TransmitSettings::Source::Wsjtx:
        if (s.udpAddress.isEmpty() || s.udpAddress == QLatin1String("0.0.0.0"))
            return QStringLiteral("WSJT-X/JTDX on UDP port %1").arg(s.udpPort);
        return QStringLiteral("WSJT-X/JTDX on UDP %1:%2").arg(shownText(s.udpAddress, kShownHostLimit)).arg(s.udpPort);
    }
    // Reached only by a value outside the three enumerators; the name is then empty.
    return {};
}

QString transmitSourceText(TransmitSettings::Source source) {
    switch (source) {
    case TransmitSettings::Source::Rigctld: return QStringLiteral("rigctld");
    case TransmitSettings::Source::Flrig: return QStringLiteral("flrig");
    case TransmitSettings::Source::Wsjtx: return QStringLiteral("wsjtx");
    }
    return {};
}

// Surrounding spaces and letter case are ignored, so " Flrig " reads as Flrig; on no match
// `source` is left as it was and false is returned.
bool transmitSourceOfText(const QString& text, TransmitSettings::Source& source) {
    for (auto s : {TransmitSettings::Source::Rigctld, TransmitSettings::Source::Flrig, TransmitSettings::Source::Wsjtx})
        if (text.trimmed().compare(transmitSourceText(s), Qt::CaseInsensitive) == 0) {
            source = s;
            return true;
        }
    return false;
}

} // namespace lumetick
