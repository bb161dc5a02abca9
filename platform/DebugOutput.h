#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcKorvantDebug)

// The program's debugger output: one line per call on standard error, under
// the logging category "korvant.debug". Failures below the user interface and
// traces of paths and commands go here, never to the user.
void DebugOutput(const QString& line);
