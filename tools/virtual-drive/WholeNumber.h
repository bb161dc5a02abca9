#pragma once

#include <optional>
#include <string_view>

// The value of text made of decimal digits only, from `least` to `most`; none for anything
// else: nothing at all, a sign, a blank, another character, a value out of range.
std::optional<int> wholeNumber(std::string_view text, int least, int most);
