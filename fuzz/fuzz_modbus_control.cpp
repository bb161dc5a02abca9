// The Modbus drive's command lines on standard input. A line is a command
// exactly when a plain reading of the stated forms takes it, with the same
// slave, table, addresses and values, and the reason given for any other
// line is printable text.
#include "ModbusControl.h"

#include "ExpectedNumber.h"
#include "FuzzCheck.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The words are views into the caller's line, so that text has to outlive them. Only a space, a
// tab and a carriage return separate words; a line feed counts as part of a word.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::string_view word;
    // The index runs one past the last character, and that extra step counts as a blank, so a word
    // reaching the end of the line is stored too.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        const bool blank = i == line.size() || line[i] == ' ' || line[i] == '\t' || line[i] == '\r';
        if (!blank) {
            // A word's characters lie side by side in the line, so it grows by one just by
            // lengthening its view.
            word = word.empty() ? line.substr(i, 1) : std::string_view(word.data(), word.size() + 1);
        } else if (!word.empty()) {
            words.push_back(word);
            word = {};
        }
    }
    return words;
}

// Gives nothing for a text that is no fault, which is distinct from "none", a valid fault left at
// its defaults.
std::optional<SlaveFault> ExpectedFault(std::string_view text)
{
    if (text == "none")
        return SlaveFault{};
    if (text.starts_with("silent-id=")) {
        const std::optional<int> id = ExpectedNumber(text.substr(10), 1, 247);
        return id ? std::optional(SlaveFault{SlaveFault::Kind::Silent, *id, 0}) : std::nullopt;
    }
    if (text.starts_with("late-id=")) {
        const std::string_view argument = text.substr(8);
        // Splits at the first colon: "late-id=5:200" gives slave 5 and 200 ms.
        const std::size_t colon = argument.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::optional<int> id = ExpectedNumber(argument.substr(0, colon), 1, 247);
        const std::optional<int> ms = ExpectedNumber(argument.substr(colon + 1), 0, INT_MAX);
        return id && ms ? std::optional(SlaveFault{SlaveFault::Kind::Late, *id, *ms}) : std::nullopt;
    }
    return std::nullopt;
}

struct Table {
    std::string_view name;
    SlaveTable table;
    // How many addresses there are, counted from 0; the highest value a "set" may write is kept
    // apart, in the last field.
    int size;
    bool settable;
    int highest;
};

constexpr Table kTables[] = {
    {"coils", SlaveTable::Coils, 16, true, 1},
    {"discrete", SlaveTable::DiscreteInputs, 16, false, 1},
    {"holding", SlaveTable::HoldingRegisters, 65536, true, 65535},
    {"input", SlaveTable::InputRegisters, 16, false, 65535},
};

std::optional<ModbusCommand> Expected(std::string_view line)
{
    const std::vector<std::string_view> words = Words(line);
    ModbusCommand command;
    if (words.size() == 1 && (words[0] == "plug" || words[0] == "unplug")) {
        command.kind = words[0] == "plug" ? ModbusCommand::Kind::Plug : ModbusCommand::Kind::Unplug;
        return command;
    }
    if (words.size() == 2 && words[0] == "fault") {
        const std::optional<SlaveFault> fault = ExpectedFault(words[1]);
        if (!fault)
            return std::nullopt;
        // The kind stays at the command's default, so the two sides agree only if the parser
        // reports a fault with that same kind.
        command.fault = *fault;
        return command;
    }
    const bool show = !words.empty() && words[0] == "show";
    const bool set = !words.empty() && words[0] == "set";
    // Past this check there are at least five words, which makes the indexing of words 1 to 4
    // below valid.
    if ((!show && !set) || (show && words.size() != 5) || (set && words.size() < 5))
        return std::nullopt;
    const Table* table = nullptr;
    for (const Table& each : kTables)
        table = each.name == words[2] ? &each : table;
    const std::optional<int> id = ExpectedNumber(words[1], 1, 247);
    if (!id || !table || (set && !table->settable))
        return std::nullopt;
    const std::optional<int> address = ExpectedNumber(words[3], 0, table->size - 1);
    if (!address)
        return std::nullopt;
    command.kind = show ? ModbusCommand::Kind::Show : ModbusCommand::Kind::Set;
    command.slaveId = *id;
    command.table = table->table;
    command.address = *address;
    if (show) {
        // The range must end inside the table: from coil 10 of 16, a count of 1 to 6 is taken.
        const std::optional<int> count = ExpectedNumber(words[4], 1, table->size - *address);
        if (!count)
            return std::nullopt;
        command.count = *count;
        return command;
    }
    for (std::size_t i = 4; i < words.size(); ++i) {
        const std::optional<int> value = ExpectedNumber(words[i], 0, table->highest);
        if (!value)
            return std::nullopt;
        command.values.push_back(*value);
    }
    // Three values from coil 14 would end at 17, past the 16 there are, so the whole line is
    // refused.
    if (*address + int(command.values.size()) > table->size)
        return std::nullopt;
    command.count = int(command.values.size());
    return command;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<ModbusCommand> command = parseModbusCommand(line, why);
    // Two refusals compare equal as well, so this catches a line wrongly taken, one wrongly
    // refused and any differing field.
    FUZZ_CHECK(command == Expected(line));
    FUZZ_CHECK(command.has_value() == why.empty());
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7E.
    for (char c : why)
        FUZZ_CHECK(c >= ' ' && c < 0x7F);
    return 0;
}
