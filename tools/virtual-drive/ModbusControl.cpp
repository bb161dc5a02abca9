/*
 * Parses fault modes and control lines into plain values and carries nothing out. A line is split
 * at blanks, its first word picks the form, and the words after it are checked from left to right;
 * the first that fails puts its reason in `why` and ends the parse. The fault command hands its
 * one word to the same parser that reads a fault mode on its own. Limits for addresses, counts and
 * values come from one list of tables, so a changed table size needs no change in the checks.
 */
#include "ModbusControl.h"

#include "ShownText.h"
#include "SlaveMap.h"
#include "WholeNumber.h"

#include <limits>

namespace {

// The CR is here so that a line ended with CR LF does not leave it stuck to the last word.
constexpr std::string_view blanks = " \t\r";
constexpr std::string_view commandForms
    = "fault MODE, unplug, plug, show ID TABLE ADDRESS COUNT, set ID TABLE ADDRESS VALUE...";
// Serial Modbus gives single slaves the ids 1 to 247; 0 is the broadcast address and so no slave's
// id. The message in slaveIdIn spells the range out and must change with this.
constexpr int highestSlaveId = 247;

// The words are views into `line`, so they are good only as long as its text is.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(blanks, at)) != std::string_view::npos) {
        // For a last word with no blank behind it `end` is npos: substr then takes the rest, and
        // the next search starts at npos, finds nothing and ends the loop.
        const std::size_t end = line.find_first_of(blanks, at);
        found.push_back(line.substr(at, end - at));
        at = end;
    }
    return found;
}

// Addresses in a table run from 0 to size - 1 and its values from 0 to highestValue.
struct TableForm
{
    std::string_view name;
    SlaveTable table;
    int size;
    int highestValue;
};

constexpr TableForm tables[] = {
    { "coils", SlaveTable::Coils, slavemap::coils, 1 },
    { "discrete", SlaveTable::DiscreteInputs, slavemap::discreteInputs, 1 },
    { "holding", SlaveTable::HoldingRegisters, slavemap::holdingRegisters, 65535 },
    { "input", SlaveTable::InputRegisters, slavemap::inputRegisters, 65535 },
};

const TableForm *tableNamed(std::string_view name)
{
    for (const TableForm &form : tables) {
        if (form.name == name)
            return &form;
    }
    return nullptr;
}

std::optional<int> slaveIdIn(std::string_view text, std::string &why)
{
    const std::optional<int> id = wholeNumber(text, 1, highestSlaveId);
    if (!id)
        why = "the slave id must be a whole number from 1 to 247, not '" + shownText(text) + "'";
    return id;
}

}

std::string_view slaveFaultForms()
{
    return "silent-id=ID, late-id=ID:MS, none";
}

std::optional<SlaveFault> parseSlaveFault(std::string_view text, std::string &why)
{
    // Compared with the whole text, so "none=" is not taken for "none" but reported as unknown
    // below.
    if (text == "none")
        return SlaveFault {};
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    // A missing '=' and an empty argument come to the same here: "silent-id" and "silent-id=" both
    // get the message about the slave id.
    const std::string_view argument = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    if (name == "silent-id") {
        const std::optional<int> id = slaveIdIn(argument, why);
        if (!id)
            return std::nullopt;
        return SlaveFault { SlaveFault::Kind::Silent, *id, 0 };
    }
    if (name == "late-id") {
        const std::size_t colon = argument.find(':');
        // Without a colon substr takes the whole argument, so the id is checked first: "late-id=5"
        // passes here and is refused below for its missing delay, while "late-id=5:200" gives
        // slave 5 and 200 ms.
        const std::optional<int> id = slaveIdIn(argument.substr(0, colon), why);
        if (!id)
            return std::nullopt;
        const std::optional<int> ms = colon == std::string_view::npos
            ? std::nullopt
            : wholeNumber(argument.substr(colon + 1), 0, std::numeric_limits<int>::max());
        if (!ms) {
            why = "late-id=ID:MS: MS must be a whole number of milliseconds";
            return std::nullopt;
        }
        return SlaveFault { SlaveFault::Kind::Late, *id, *ms };
    }
    why = "unknown Modbus fault mode '" + shownText(name) + "'; the modes are " + std::string(slaveFaultForms());
    return std::nullopt;
}

std::optional<ModbusCommand> parseModbusCommand(std::string_view line, std::string &why)
{
    const std::vector<std::string_view> parts = words(line);
    const std::string_view word = parts.empty() ? std::string_view() : parts[0];
    ModbusCommand command;
    if (word == "fault") {
        if (parts.size() != 2) {
            why = "fault takes one mode: " + std::string(slaveFaultForms());
            return std::nullopt;
        }
        const std::optional<SlaveFault> fault = parseSlaveFault(parts[1], why);
        if (!fault)
            return std::nullopt;
        // The kind is left alone because a new ModbusCommand is a Fault already.
        command.fault = *fault;
        return command;
    }
    if (word == "unplug" || word == "plug") {
        if (parts.size() != 1) {
            why = std::string(word) + " takes no argument";
            return std::nullopt;
        }
        command.kind = word == "plug" ? ModbusCommand::Kind::Plug : ModbusCommand::Kind::Unplug;
        return command;
    }
    if (word == "show" || word == "set") {
        const bool show = word == "show";
        // The command word counts too: show has exactly five words, set five or more, so at least
        // one value.
        if (show ? parts.size() != 5 : parts.size() < 5) {
            why = show ? "show takes ID TABLE ADDRESS COUNT" : "set takes ID TABLE ADDRESS VALUE...";
            return std::nullopt;
        }
        const std::optional<int> id = slaveIdIn(parts[1], why);
        if (!id)
            return std::nullopt;
        const TableForm *table = tableNamed(parts[2]);
        if (!table) {
            why = "unknown table '" + shownText(parts[2]) + "'; the tables are coils, discrete, holding, input";
            return std::nullopt;
        }
        const std::optional<int> address = wholeNumber(parts[3], 0, table->size - 1);
        if (!address) {
            why = "the address must be a whole number from 0 to " + std::to_string(table->size - 1);
            return std::nullopt;
        }
        // Show may read these two tables; only set is turned away.
        if (!show && (table->table == SlaveTable::DiscreteInputs || table->table == SlaveTable::InputRegisters)) {
            why = "the motor's readings are not set: set takes coils or holding";
            return std::nullopt;
        }
        command.kind = show ? ModbusCommand::Kind::Show : ModbusCommand::Kind::Set;
        command.slaveId = *id;
        command.table = table->table;
        command.address = *address;
        if (show) {
            // The limit is what the table has left from the address on: in a table of 100, address
            // 98 allows a count of 1 or 2.
            const std::optional<int> count = wholeNumber(parts[4], 1, table->size - *address);
            if (!count) {
                why = "the count must be a whole number from 1 to " + std::to_string(table->size - *address);
                return std::nullopt;
            }
            command.count = *count;
            return command;
        }
        for (std::size_t i = 4; i < parts.size(); ++i) {
            const std::optional<int> value = wholeNumber(parts[i], 0, table->highestValue);
            if (!value) {
                why = "a value must be a whole number from 0 to " + std::to_string(table->highestValue) + ", not '"
                    + shownText(parts[i]) + "'";
                return std::nullopt;
            }
            command.values.push_back(*value);
        }
        // Can be checked only once the values are counted. In a table of 100, two values from
        // address 98 reach 100 and pass, while three reach 101 and are refused.
        if (*address + static_cast<int>(command.values.size()) > table->size) {
            why = "the values run past the table's last address " + std::to_string(table->size - 1);
            return std::nullopt;
        }
        command.count = static_cast<int>(command.values.size());
        return command;
    }
    // A line of nothing but blanks gets here too and is an error, not skipped.
    why = (word.empty() ? std::string("empty command") : "unknown command '" + shownText(word) + "'")
        + "; the commands are " + std::string(commandForms);
    return std::nullopt;
}
