#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Counts the line ends (LF) of a transfer's data as they come, down to the last line the
// drive takes before it hangs up.
class LineCountdown
{
public:
    // lines must be at least 1.
    explicit LineCountdown(int lines);

    // Counts the line ends in `bytes`. When they hold the last line, returns how many of
    // the bytes, up to and including its LF, come before the hang-up; the countdown is
    // then over and counts nothing more.
    std::optional<std::size_t> count(std::string_view bytes);

private:
    int m_left;
};
