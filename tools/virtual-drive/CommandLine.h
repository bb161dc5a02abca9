#pragma once

#include "DriveLogic.h"
#include "FaultMode.h"
#include "ModbusControl.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct CommandLine
{
    enum class Outcome { Run, ShowHelp, ShowVersion, UsageError };

    Outcome outcome = Outcome::Run;
    std::string linkPath;
    std::string recordDir;
    DriveBehaviour behaviour;
    // The Modbus drive's turnaround. The drive taking commands has it as the fault mode
    // "late", in `faults`.
    std::chrono::milliseconds replyDelay {};
    // The fault modes to start with, in the order given.
    std::vector<FaultMode> faults;
    // Modbus RTU slaves with these ids in place of the command language, and the faults
    // they start with.
    bool modbus = false;
    std::vector<int> slaveIds { 1 };
    std::vector<SlaveFault> slaveFaults;
    // The values mode's rate in bytes a second, from the start; none: off.
    std::optional<int> valuesRate;
    // The speed of the line the drive emulates; 0: bytes pass as fast as they come.
    int baud = 0;

    // The time one byte takes on the emulated line; none without a speed.
    std::chrono::nanoseconds byteTime() const;

    // Reports what is wrong with the arguments on standard error.
    static CommandLine parse(int argc, char **argv);
    static const char *usage();
    // The name, the version of the program it comes with, and the licence.
    static std::string versionStatement();
};
