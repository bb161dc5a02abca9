/*
 * Turns a protocol break into one line of plain text for tracing, choosing the wording by kind and
 * putting the value in where it means something.
 */
#include "serial/ProtocolBreak.h"

std::string ProtocolBreakTrace(const ProtocolBreak& problem)
{
    const std::string value = std::to_string(problem.value);
    switch (problem.kind) {
    case ProtocolBreak::Kind::None:
        return {};
    case ProtocolBreak::Kind::NotACommand:
        return "IAC before byte " + value + ", which is no command";
    case ProtocolBreak::Kind::SubnegotiationWithoutOption:
        return "a subnegotiation without an option";
    case ProtocolBreak::Kind::SubnegotiationTooLong:
        return "a subnegotiation not ended after " + value + " bytes";
    case ProtocolBreak::Kind::CommandInSubnegotiation:
        return "IAC " + value + " inside a subnegotiation";
    case ProtocolBreak::Kind::ClosedInSubnegotiation:
        return "the connection closed inside a subnegotiation";
    case ProtocolBreak::Kind::SettingsAnswerSize:
        return "COM-PORT-OPTION answer " + value + " with a value of the wrong size";
    case ProtocolBreak::Kind::OutputNotRead:
        return "the server does not read: " + value + " bytes wait to go out";
    }
    // Reached only when the kind holds a number outside the enumeration. Without a default label
    // in the switch, compilers can warn about a kind added with no text.
    return {};
}
