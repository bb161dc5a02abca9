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
    // A Modbus RTU slave with this id in place of the command language.
    bool modbus = false;
    int slaveId = 1;
    // The speed of the line the Modbus drive emulates; 0: bytes pass as fast as they come.
    int baud = 0;

    // The time one byte takes on the emulated line; none without a speed.
    std::chrono::nanoseconds byteTime() const;

    // Reports what is wrong with the arguments on standard error.
    static CommandLine parse(int argc, char **argv);
    static const char *usage();
};
