#include "LineAssembler.h"

std::vector<std::string> LineAssembler::feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lf);
        if (!m_discarding) {
            m_pending.append(piece);
            if (m_pending.size() > maxLineLength) {
                m_pending.clear();
                m_discarding = true;
            }
        }
        if (lf == std::string_view::npos)
            break;
        if (!m_discarding) {
            if (m_pending.ends_with('\r'))
                m_pending.pop_back();
            lines.push_back(std::move(m_pending));
        }
        m_pending.clear();
        m_discarding = false;
        bytes.remove_prefix(lf + 1);
    }
    return lines;
}
