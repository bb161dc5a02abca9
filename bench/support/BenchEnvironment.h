#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>

// Before the application object: windows on the offscreen platform unless the
// caller asks for another, and no debugger output to stand in the figures.
inline void PrepareBenchmarkEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "korvant.debug.debug=false");
}

// The number after option `name` on the command line, or `fallback`.
inline long long NumberOption(int argc, char** argv, const char* name, long long fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoll(argv[i + 1]);
    }
    return fallback;
}
