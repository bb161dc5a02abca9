#pragma once

#include <string>

// A pseudo-terminal whose master side the drive reads and writes; the peer opens the
// slave side by its path. The slave stays open here as well, in raw mode, so the peer
// can open and close it as often as it likes without the master seeing a hang-up, and
// nothing it sends is echoed back.
class PseudoTerminal
{
public:
    // Throws std::system_error when the terminal cannot be set up.
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Non-blocking.
    int masterFd() const { return m_master; }
    const std::string &slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};
