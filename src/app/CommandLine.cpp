// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "system/ExitStatus.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>

namespace lumetick {

namespace {

// The options Qt's application object takes out of the command line itself
// (its own, the X11 ones and the widget ones), those followed by a value
// first. They stay out of the help text.
const char* const kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                           "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                           "display", "geometry", "title", "icon", "name", "style",
                                           "stylesheet", "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// An argument named in a message is cut to this many characters: whatever
// was passed, the message stays a line that can be read.
constexpr qsizetype kLongestEcho = 60;
// At most this many unknown options are named.
constexpr qsizetype kMostNamed = 3;

QString echoed(const QString& argument) {
    if (argument.size() <= kLongestEcho)
        return argument;
    return argument.left(kLongestEcho) + QChar(0x2026);
}

// What was wrong with the command line, in the parser's words, with every
// argument it names cut short.
QString problemWith(const QCommandLineParser& parser, bool understood) {
    if (understood)
        return QStringLiteral("Unexpected argument '%1'.").arg(echoed(parser.positionalArguments().constFirst()));
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.size() == 1)
        return QStringLiteral("Unknown option '%1'.").arg(echoed(unknown.constFirst()));
    if (unknown.size() > 1) {
        QStringList named;
        for (const QString& name : unknown.first(std::min(unknown.size(), kMostNamed)))
            named << echoed(name);
        if (unknown.size() > kMostNamed)
            named << QString(QChar(0x2026));
        return QStringLiteral("Unknown options: %1.").arg(named.join(QStringLiteral(", ")));
    }
    // The other messages name an option of the program's own between
    // quotes ("Unexpected value after '--version'."); any longer quoted
    // text is what the user passed.
    QString text = parser.errorText();
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('\''), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('\''), open + 1);
        if (close < 0)
            break;
        const QString quoted = echoed(text.mid(open + 1, close - open - 1));
        text.replace(open + 1, close - open - 1, quoted);
        from = open + quoted.size() + 2;
    }
    return text;
}

} // namespace

CommandLineOutcome readCommandLine(const QStringList& arguments, const QString& name, const QString& version) {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform); "-h" and "-v" still
    // work, as names of their own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A clock-and-alarm utility for amateur-radio operators: UTC and local time,\n"
                       "the ten-minute station ID reminder and the hourly time-signal announcement.\n"
                       "A second start brings the running program's window forward."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(versionOption);
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    // The usage line names the program as it was started (the parser's own
    // needs an application object, and there is none yet).
    const QString program =
        arguments.isEmpty() ? QStringLiteral("lumetick") : echoed(QFileInfo(arguments.constFirst()).fileName());
    QString helpText = parser.helpText();
    helpText = QStringLiteral("Usage: %1 [options]").arg(program) + helpText.mid(helpText.indexOf(QLatin1Char('\n')));
    // Where the rest is told: the keys, the settings file and the manual page.
    helpText += QStringLiteral(
        "\nKeys: in the window, F1 opens the user guide and Escape switches to the compact\n"
        "view and back; the manual page, man lumetick, lists every key, the settings and\n"
        "the exit statuses.\n"
        "Settings: $XDG_CONFIG_HOME/Lumetick/Lumetick.ini (~/.config/Lumetick/Lumetick.ini\n"
        "when XDG_CONFIG_HOME is not set), written when the window closes.\n");

    CommandLineOutcome outcome;
    const bool understood = parser.parse(arguments);
    if (understood && parser.isSet(help)) {
        outcome.standardOutput = helpText;
        outcome.exitStatus = kExitOk;
    } else if (understood && parser.isSet(versionOption)) {
        outcome.standardOutput = name + QLatin1Char(' ') + version + QLatin1Char('\n');
        outcome.exitStatus = kExitOk;
    } else if (!understood || !parser.positionalArguments().isEmpty()) {
        outcome.standardError = program + QStringLiteral(": ") + problemWith(parser, understood) +
                                QLatin1Char('\n') + helpText;
        outcome.exitStatus = kExitUsage;
    }
    return outcome;
}

} // namespace lumetick
