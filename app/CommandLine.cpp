/*
 * Defines the command-line options and answers the two requests that only print text.
 * AnswerWithoutWindow parses the arguments with a ProgramOptions of its own and returns either
 * PrintAnswer's exit code or nothing, which tells the caller to carry on with start-up. Parsing
 * only records what was given, so no option takes effect until the code asks for it with isSet.
 */
#include "app/CommandLine.h"

#include "app/VersionText.h"
#include "app/ViewLimit.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// `help` is set from a call on `parser`, so `parser` has to stay declared before it in the struct:
// members are initialised in declaration order, whatever this list says. addHelpOption also
// registers its option, while the others are only built here.
ProgramOptions::ProgramOptions()
    : help(parser.addHelpOption()),
      version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information.")),
      port(QStringLiteral("port"),
           QStringLiteral("Names a port exactly, for example COM3=/dev/ttyUSB0 "
                          "(repeatable; nothing else is listed then)."),
           QStringLiteral("COMn=device")),
      serviceNumber(QStringLiteral("service-number"), QStringLiteral("The drive's three-digit service number (default 000)."),
                    QStringLiteral("NNN")),
      viewLimit(QStringLiteral("view-limit-mb"),
                QStringLiteral("How many megabytes of received bytes the receive view keeps (default %1).")
                    .arg(kDefaultViewLimitMb),
                QStringLiteral("N")),
      resetSettings(QStringLiteral("reset-settings"),
                    QStringLiteral("Starts from the default settings; the settings kept so far are moved aside, "
                                   "not deleted."))
{
    parser.setApplicationDescription(QStringLiteral("Configurator for KORVANT servo and stepper motor drives."));
    // Without these calls the parser would reject the options as unknown. The help text lists
    // options in the order they were added, with help first.
    parser.addOption(version);
    parser.addOption(port);
    parser.addOption(serviceNumber);
    parser.addOption(viewLimit);
    parser.addOption(resetSettings);
}

QString VersionStatement()
{
    return QStringLiteral("KORVANT設定器 (korvant-configurator) %1\n"
                          "License: GPL-3.0-or-later, the GNU General Public License version 3 or later\n"
                          "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(GetVersionText());
}

int PrintAnswer(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Output to a file or pipe is buffered, so fwrite can succeed and the error show only at the
    // flush. The result is kept first and fflush stands on the left of &&, so that the flush runs
    // even after a short write.
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stdout) == size_t(bytes.size());
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

std::optional<int> AnswerWithoutWindow(int& argc, char** argv)
{
    // QCoreApplication::arguments() needs an application object, which does not exist yet. The
    // program's name, argv[0], is included because parse() skips the first entry.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    ProgramOptions options;
    // Qt's own options ("-platform offscreen", "-reverse") are single-dash
    // words: read as one option each, they never pass for -v or -h. With any
    // option this reading does not know, start-up reads the command line.
    options.parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!options.parser.parse(arguments))
        return std::nullopt;
    // Version is tested before help, so a command line with both prints the version alone.
    if (options.parser.isSet(options.version))
        return PrintAnswer(VersionStatement());
    if (options.parser.isSet(options.help)) {
        // The help text's usage line names the program as it was started.
        QCoreApplication application(argc, argv);
        return PrintAnswer(options.parser.helpText());
    }
    return std::nullopt;
}
