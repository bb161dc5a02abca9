#pragma once

#include "DeviceLink.h"
#include "PseudoTerminal.h"

#include <optional>
#include <string>

// The drive's device as one that can be pulled out and plugged in again, as a USB serial
// converter can: a pseudo-terminal, and the link to it when one was asked for. Pulled
// out, the link is removed and then the terminal closed, so a peer that has it open sees
// a hang-up and then finds the link gone. Plugged in again, it is a new terminal, and the
// link leads to it.
class TerminalPlug
{
public:
    // Plugs in at once. No link with an empty path. Throws std::system_error when the
    // terminal or the link cannot be made.
    explicit TerminalPlug(std::string linkPath);

    bool isPluggedIn() const { return m_terminal.has_value(); }
    // Requires isPluggedIn().
    const PseudoTerminal &terminal() const { return *m_terminal; }

    void pullOut();
    // Either both the terminal and the link are in place afterwards, or neither and it
    // throws std::system_error.
    void plugIn();

private:
    std::string m_linkPath;
    std::optional<PseudoTerminal> m_terminal;
    std::optional<DeviceLink> m_link;
};
