// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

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
    const QString program = arguments.isEmpty() ? QStringLiteral("lumetick") : QFileInfo(arguments.constFirst()).fileName();
    QString helpText = parser.helpText();
    helpText = QStringLiteral("Usage: %1 [options]").arg(program) + helpText.mid(helpText.indexOf(QLatin1Char('\n')));

    CommandLineOutcome outcome;
    const bool understood = parser.parse(arguments);
    if (understood && parser.isSet(help)) {
        outcome.standardOutput = helpText;
        outcome.exitStatus = 0;
    } else if (understood && parser.isSet(versionOption)) {
        outcome.standardOutput = name + QLatin1Char(' ') + version + QLatin1Char('\n');
        outcome.exitStatus = 0;
    } else if (!understood || !parser.positionalArguments().isEmpty()) {
        const QString problem = !understood ? parser.errorText()
                                            : QStringLiteral("Unexpected argument '%1'.")
                                                  .arg(parser.positionalArguments().constFirst());
        outcome.standardError = program + QStringLiteral(": ") + problem + QLatin1Char('\n') + helpText;
        outcome.exitStatus = 2;
    }
    return outcome;
}

} // namespace lumetick
