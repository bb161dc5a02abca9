#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <string>

struct CommandLine
{
    enum class Outcome { Run, ShowHelp, UsageError };

    Outcome outcome = Outcome::Run;
    std::string linkPath;
    std::string recordDir;
    DriveBehaviour behaviour;
    std::chrono::milliseconds replyDelay {};

    // Reports what is wrong with the arguments on standard error.
    static CommandLine parse(int argc, char **argv);
    static const char *usage();
};
