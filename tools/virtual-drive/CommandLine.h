#pragma once

#include <string>

struct CommandLine
{
    enum class Outcome { Run, ShowHelp, UsageError };

    Outcome outcome = Outcome::Run;
    std::string linkPath;
    std::string recordPath;

    // Reports what is wrong with the arguments on standard error.
    static CommandLine parse(int argc, char **argv);
    static const char *usage();
};
