#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Gathers bytes that arrive in arbitrary pieces into lines. A line ends with LF. A line
// whose bytes, its line end included, grow beyond maxLineLength is dropped whole, up to
// and including its LF, so a peer that never ends its line cannot make the buffer grow
// without limit.
//
// It hands over one line at a time, so that the caller can decide after each line how the
// bytes behind it are to be read (the drive switches from commands to raw data mid-piece).
class LineAssembler
{
public:
    static constexpr std::size_t maxLineLength = 64 * 1024;

    // Takes bytes from the front of `bytes` up to and including the first LF, or all of
    // them when there is none. Returns the line these bytes completed, with its line end,
    // unless it was too long.
    std::optional<std::string> take(std::string_view &bytes);

private:
    std::string m_pending;
    bool m_discarding = false;
};

// The line without its LF and without a CR right before the LF.
std::string_view lineText(std::string_view line);
