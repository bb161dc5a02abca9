#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

// The program's command-line options, defined once for both readings of the
// command line: the one before the application object and the one at start-up.
struct ProgramOptions {
    ProgramOptions();

    QCommandLineParser parser;
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption port;
    QCommandLineOption serviceNumber;
    QCommandLineOption viewLimit;
    QCommandLineOption resetSettings;
};

// What --version prints: the program's name, its version and its licence.
QString VersionStatement();

// Writes `text` to standard output in UTF-8; the exit code: 0 when all of
// it got there, 1 when it was cut short (a full disk, a closed pipe).
int PrintAnswer(const QString& text);

// Answers --version and --help, which need no window, before the application
// object connects to a display, so they also work where there is none: the
// exit code when the command line asks for one of them and holds nothing
// else this reading does not know; nothing otherwise, and start-up reads the
// command line (Qt's own options included) and answers.
std::optional<int> AnswerWithoutWindow(int& argc, char** argv);
