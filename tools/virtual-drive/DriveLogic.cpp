#include "DriveLogic.h"

#include <charconv>

std::string DriveLogic::receive(std::string_view bytes)
{
    std::string reply;
    for (const std::string &line : m_lines.feed(bytes))
        handleLine(line, reply);
    return reply;
}

void DriveLogic::handleLine(std::string_view line, std::string &reply)
{
    if (line == "ULC")
        reply += parameterBlock();
    else if (line.starts_with("PN"))
        applyParameterWrite(line);
}

// "PN", the number in decimal, "=", the value up to the end of the line. A line that
// does not have this form, or names no parameter of the table, changes nothing.
void DriveLogic::applyParameterWrite(std::string_view line)
{
    const std::string_view rest = line.substr(2);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return;
    const std::string_view digits = rest.substr(0, equals);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
        return;
    m_parameters.set(number, rest.substr(equals + 1));
}

std::string DriveLogic::parameterBlock() const
{
    std::string block = "{\r\n";
    for (int n = ParameterTable::first; n <= ParameterTable::last; ++n)
        block += "PN" + std::to_string(n) + '=' + m_parameters.value(n) + "\r\n";
    block += "}\r\n";
    return block;
}
