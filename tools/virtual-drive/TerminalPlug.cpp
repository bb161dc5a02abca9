/*
 * Creates and removes the terminal and its link as a pair; the terminal comes first, since the
 * link needs its slave path.
 */
#include "TerminalPlug.h"

TerminalPlug::TerminalPlug(std::string linkPath)
    : m_linkPath(std::move(linkPath))
{
    plugIn();
}

void TerminalPlug::pullOut()
{
    m_link.reset();
    m_terminal.reset();
}

void TerminalPlug::plugIn()
{
    m_terminal.emplace();
    if (m_linkPath.empty())
        return;
    try {
        m_link.emplace(m_linkPath, m_terminal->slavePath());
    } catch (...) {
        // Keeps isPluggedIn false when the link fails.
        m_terminal.reset();
        throw;
    }
}
