#pragma once

#include "FaultMode.h"

#include <optional>
#include <string>
#include <string_view>

// A line of the drive's standard input: "fault NAME[=ARG]" switches a fault mode on (or,
// with "none", all of them off), "unplug" pulls the drive's device out, "plug" puts a new
// one in, "values BYTES_PER_S" switches the values mode on (see DriveMotion) and "values
// off" switches it off. Blanks around the words and a CR before the line end are allowed.
struct ControlCommand
{
    enum class Kind { Fault, Unplug, Plug, Values };

    Kind kind;
    // The mode of a "fault" command.
    FaultMode fault;
    // The rate of a "values" command; none for "values off".
    std::optional<int> valuesRate;

    bool operator==(const ControlCommand &) const = default;
};

// Returns none, and in `why` what is wrong, for anything that is not a command.
std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string &why);
