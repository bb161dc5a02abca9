/*
 * Converts text with std::from_chars, then turns down results the stricter digits-only rule
 * forbids.
 */
#include "WholeNumber.h"

#include <charconv>

std::optional<int> wholeNumber(std::string_view text, int least, int most)
{
    const char *end = text.data() + text.size();
    int number = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // std::from_chars accepts a leading minus, so "-0" would pass as 0; "12x" gives 12 but leaves
    // stop before end.
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || number < least || number > most)
        return std::nullopt;
    return number;
}
