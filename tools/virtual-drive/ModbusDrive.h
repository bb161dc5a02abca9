#pragma once

#include "ModbusControl.h"
#include "ModbusPump.h"
#include "ModbusSlave.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ControlInput;
class RecordFolder;
class TerminalPlug;
struct CommandLine;

// The drive as Modbus RTU slaves on its terminal, in place of the command language: one
// slave for each id it was given, as drives on one RS485 bus, each with tables of its own
// (ModbusSlave); the line between them and the terminal is emulated by a ModbusPump, and
// every frame on it reaches every slave. Standard input takes the commands of
// ModbusControl.
class ModbusDrive
{
public:
    // The plug must be plugged in; record may be null. Throws std::system_error when a
    // slave cannot be set up.
    ModbusDrive(TerminalPlug &plug, const CommandLine &commandLine, RecordFolder *record);

    // Serves until a signal can be read from stopSignals. Throws std::system_error when
    // the terminal, the record or a slave fails.
    void run(int stopSignals, ControlInput &control);

private:
    // The answer line to one line of standard input; none for a line too long.
    std::string obey(const std::optional<std::string> &line);
    std::string apply(const SlaveFault &fault);
    void serve(const RtuFramer::Frame& frame);
    ModbusSlave* slave(int id, std::size_t* index = nullptr);

    TerminalPlug &m_plug;
    std::optional<WriteRecord> m_writeRecord;
    std::vector<std::unique_ptr<ModbusSlave>> m_slaves;
    std::optional<ModbusPump> m_pump;
};
