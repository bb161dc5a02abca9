#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A fault the Modbus drive plays for one of its slaves: "silent-id=ID" answers nothing
// to requests for that id, "late-id=ID:MS" sends its answers MS milliseconds late (after
// any --reply-delay), "none" ends every such fault. Each holds until "none"; a later one
// for the same id replaces it.
struct SlaveFault
{
    enum class Kind { None, Silent, Late };

    Kind kind = Kind::None;
    int slaveId = 0;
    int lateMs = 0;

    bool operator==(const SlaveFault &) const = default;
};

std::string_view slaveFaultForms();
std::optional<SlaveFault> parseSlaveFault(std::string_view text, std::string &why);

// A table of the slave's (see SlaveMap).
enum class SlaveTable { Coils, DiscreteInputs, HoldingRegisters, InputRegisters };

// A line of the Modbus drive's standard input:
//   fault MODE                        a SlaveFault
//   unplug, plug                      as for the drive taking commands
//   show ID TABLE ADDRESS COUNT       answered "ok V V ...", the values the slave holds
//   set ID TABLE ADDRESS VALUE...     puts values into the slave's coils or holding registers
// TABLE is coils, discrete, holding or input; addresses from 0, values decimal (0 or 1
// for coils and discrete inputs, 0 to 65535 for registers). Blanks around the words and a
// CR before the line end are allowed.
struct ModbusCommand
{
    enum class Kind { Fault, Unplug, Plug, Show, Set };

    Kind kind = Kind::Fault;
    SlaveFault fault;
    int slaveId = 0;
    SlaveTable table = SlaveTable::HoldingRegisters;
    int address = 0;
    int count = 0;
    std::vector<int> values;

    bool operator==(const ModbusCommand &) const = default;
};

// None, and in `why` what is wrong, for anything that is not a command, and for an
// address range past the table.
std::optional<ModbusCommand> parseModbusCommand(std::string_view line, std::string &why);
