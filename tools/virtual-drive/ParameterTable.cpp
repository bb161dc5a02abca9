/*
 * Holds the parameter values as text, with parameter n at index n - first, so PN82 is at index 81.
 * The table starts from the defaults, and set replaces an entry only after the number and then the
 * form of the text have passed, so a refused value leaves the old one standing.
 */
#include "ParameterTable.h"

#include <algorithm>

namespace {

// The position decides the parameter, so an entry left out shifts all later ones, and the array
// would still compile with an empty string at its end. Leading zeros are part of the text.
constexpr std::array<std::string_view, ParameterTable::last> defaultValues = {
    "01000", "00000", "00201", "00000", "00000", "00000", "00120", "0",     "0",     "1000",  // PN1-PN10
    "500",   "10000", "10000", "300",   "0",     "0",     "0",     "0",     "3000",  "0",     // PN11-PN20
    "0",     "0",     "200",   "0",     "4000",  "200",   "300",   "200",   "0",     "100",   // PN21-PN30
    "50",    "10",    "0",     "0",     "0",     "0",     "0",     "0",     "0",     "0",     // PN31-PN40
    "0",     "0",     "0",     "1",     "1",     "0",     "00001", "0",     "0",     "00000", // PN41-PN50
    "0",     "0",     "0",     "0",     "0",     "0",     "0",     "0",     "0",     "0",     // PN51-PN60
    "0",     "0",     "0",     "0",     "0",     "150",   "0",     "100",   "50",    "10",    // PN61-PN70
    "0",     "0",     "0",     "0",     "0",     "300",   "0",     "0",     "0",     "0",     // PN71-PN80
    "0",     "00000",                                                                          // PN81-PN82
};

// Accepts one leading minus and then at least one digit: "-5" and "007" pass, while "", "-" and
// "+5" do not. The size of the number is not limited.
bool isDecimalNumber(std::string_view text)
{
    if (text.starts_with('-'))
        text.remove_prefix(1);
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A character value goes back into the block verbatim, so it must not break the block's
// form: no control bytes or blanks, and no brace, since the braces delimit the block.
bool isCharacterValue(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below
        // the blank, as positive ones they are above 0x7f.
        return c > ' ' && c < 0x7f && c != '{' && c != '}';
    });
}

}

ParameterTable::ParameterTable()
{
    std::ranges::copy(defaultValues, m_values.begin());
}

bool ParameterTable::isInRange(int number)
{
    return number >= first && number <= last;
}

// Decides which of the two checks set applies. The length of the default is no guide: PN12 and
// PN13 start as "10000" but are plain numbers.
bool ParameterTable::isCharacterParameter(int number)
{
    return (number >= 1 && number <= 7) || number == 47 || number == 50 || number == 82;
}

const std::string &ParameterTable::value(int number) const
{
    // There is no range check here: number 0 would wrap round to a huge index.
    return m_values[static_cast<std::size_t>(number - first)];
}

bool ParameterTable::set(int number, std::string_view text)
{
    if (!isInRange(number))
        return false;
    const bool suits = isCharacterParameter(number) ? isCharacterValue(text) : isDecimalNumber(text);
    if (!suits)
        return false;
    m_values[static_cast<std::size_t>(number - first)] = text;
    return true;
}
