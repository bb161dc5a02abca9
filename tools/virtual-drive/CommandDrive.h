#pragma once

#include "LinePump.h"

#include <optional>
#include <string>

class ControlInput;
class RecordFolder;
class TerminalPlug;
struct CommandLine;

// The drive taking commands on its terminal (see DriveLogic), with its fault modes, its
// device pulled out and plugged in on command from standard input, and its line paced to
// the speed asked for.
class CommandDrive
{
public:
    // The plug must be plugged in; record may be null.
    CommandDrive(TerminalPlug &plug, const CommandLine &commandLine, RecordFolder *record);

    // Serves until a signal can be read from stopSignals. Throws std::system_error when
    // the terminal or the record fails.
    void run(int stopSignals, ControlInput &control);

private:
    // The answer line to one line of standard input; none for a line too long.
    std::string obey(const std::optional<std::string> &line);

    TerminalPlug &m_plug;
    LinePump m_pump;
};
