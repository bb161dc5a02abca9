/*
 * Makes a short printable quotation out of arbitrary bytes.
 */
#include "ShownText.h"

namespace {

constexpr std::size_t longest = 40;

}

std::string shownText(std::string_view text)
{
    std::string shown;
    for (const char c : text.substr(0, longest))
        shown += c >= ' ' && c < 0x7f ? c : '?';
    // 40 bytes stay whole; 41 become 40 and the dots.
    if (text.size() > longest)
        shown += "...";
    return shown;
}
