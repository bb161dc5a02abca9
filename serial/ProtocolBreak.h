#pragma once

#include <string>

// How a network server broke the telnet or RFC 2217 protocol, as its
// client's reader found it: what broke, and the byte, command or count it
// was about. Worded for the user in core/NetworkFailure.
struct ProtocolBreak {
    enum class Kind {
        None,
        NotACommand,                  // IAC before `value`, which is no command
        SubnegotiationWithoutOption,  // IAC SB IAC
        SubnegotiationTooLong,        // more than `value` bytes and still no IAC SE
        CommandInSubnegotiation,      // IAC `value` (neither IAC nor SE) inside a subnegotiation
        ClosedInSubnegotiation,       // the connection closed before IAC SE
        SettingsAnswerSize,           // a COM-PORT-OPTION answer `value` whose value has the wrong size
        OutputNotRead,                // the server did not read: `value` bytes waited to go out
    };

    Kind kind = Kind::None;
    unsigned value = 0;

    explicit operator bool() const { return kind != Kind::None; }
    bool operator==(const ProtocolBreak&) const = default;
};

// The break in plain words for the debug output.
std::string ProtocolBreakTrace(const ProtocolBreak& problem);
