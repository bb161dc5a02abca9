#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Gathers bytes that arrive in arbitrary pieces into lines. A line ends with LF; a CR
// right before the LF belongs to the line end. A line that grows beyond maxLineLength
// without an LF is dropped whole, up to and including its LF, so a peer that never
// ends its line cannot make the buffer grow without limit.
class LineAssembler
{
public:
    static constexpr std::size_t maxLineLength = 64 * 1024;

    // Returns the lines completed by these bytes, in order, without their line ends.
    std::vector<std::string> feed(std::string_view bytes);

private:
    std::string m_pending;
    bool m_discarding = false;
};
