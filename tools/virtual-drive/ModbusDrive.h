#pragma once

#include "ModbusPump.h"
#include "ModbusSlave.h"

class ControlInput;
class PseudoTerminal;
class RecordFolder;
struct CommandLine;

// The drive as a Modbus RTU slave on its terminal, in place of the command language: the
// slave is libmodbus (ModbusSlave), the line between it and the terminal is emulated by
// a ModbusPump.
class ModbusDrive
{
public:
    // record may be null. Throws std::system_error when the slave cannot be set up.
    ModbusDrive(const PseudoTerminal &terminal, const CommandLine &commandLine, RecordFolder *record);

    // Serves until a signal can be read from stopSignals. Throws std::system_error when
    // the terminal or the record fails, std::runtime_error when the slave does. Commands
    // on standard input are refused: the Modbus drive has no fault modes and keeps its
    // terminal.
    void run(int stopSignals, ControlInput &control);

private:
    [[noreturn]] void slaveFailed();

    int m_master;
    ModbusSlave m_slave;
    ModbusPump m_pump;
};
