#pragma once

#include <array>
#include <string>
#include <string_view>

// The drive's parameters PN1 to PN82, each kept as the text the drive reports in its
// parameter block. Most parameters are whole decimal numbers; a few are five-character
// values whose characters each hold a separate setting.
class ParameterTable
{
public:
    static constexpr int first = 1;
    static constexpr int last = 82;

    ParameterTable();

    static bool isInRange(int number);
    static bool isCharacterParameter(int number);

    // Requires isInRange(number).
    const std::string &value(int number) const;

    // Stores the value text when it suits the parameter; otherwise changes nothing and
    // returns false.
    bool set(int number, std::string_view text);

private:
    std::array<std::string, last> m_values;
};
