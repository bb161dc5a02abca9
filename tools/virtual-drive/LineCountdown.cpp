/*
 * Finds the cut-off in a transfer's bytes by counting LFs across calls.
 */
#include "LineCountdown.h"

LineCountdown::LineCountdown(int lines)
    : m_left(lines)
{
}

std::optional<std::size_t> LineCountdown::count(std::string_view bytes)
{
    std::size_t from = 0;
    while (m_left > 0) {
        const std::size_t lf = bytes.find('\n', from);
        if (lf == std::string_view::npos)
            return std::nullopt;
        // With one line left, "ab\ncd" gives 3.
        from = lf + 1;
        if (--m_left == 0)
            return from;
    }
    return std::nullopt;
}
