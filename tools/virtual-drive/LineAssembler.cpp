/*
 * Splits a byte stream at LF, carrying an unfinished line, or the dropping of an overlong one,
 * over to the next call.
 */
#include "LineAssembler.h"

std::optional<std::string> LineAssembler::take(std::string_view &bytes)
{
    const std::size_t lf = bytes.find('\n');
    const std::size_t length = lf == std::string_view::npos ? bytes.size() : lf + 1;
    if (!m_discarding) {
        m_pending.append(bytes.substr(0, length));
        if (m_pending.size() > maxLineLength) {
            m_pending.clear();
            m_discarding = true;
        }
    }
    bytes.remove_prefix(length);
    if (lf == std::string_view::npos)
        return std::nullopt;

    const bool complete = !m_discarding;
    m_discarding = false;
    std::string line = std::move(m_pending);
    m_pending.clear();
    // Bytes may be left behind the LF of a dropped line, so a caller has to go by `bytes`, not by
    // this result, to know when to stop.
    if (!complete)
        return std::nullopt;
    return line;
}

std::string_view lineText(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}
