/*
 * Changes one letter of a prompt, searching from its end so that closing punctuation or digits are
 * passed over.
 */
#include "Garbling.h"

#include <algorithm>

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}

std::string garbled(std::string_view prompt)
{
    std::string text(prompt);
    const auto last = std::find_if(text.rbegin(), text.rend(), isLetter);
    if (last != text.rend())
        *last = *last == 'z' ? 'a' : *last == 'Z' ? 'A' : static_cast<char>(*last + 1);
    return text;
}
