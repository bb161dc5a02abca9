#pragma once

#include <optional>
#include <string_view>

// The oracles' plain reading of a number in a command: decimal digits only,
// in range; none for anything else.
inline std::optional<int> ExpectedNumber(std::string_view text, int least, int most)
{
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > most)
            return std::nullopt;
    }
    if (value < least)
        return std::nullopt;
    return int(value);
}
