#pragma once

#include <optional>
#include <string>
#include <string_view>

// One of the faults the drive plays on its line, as "--fault NAME[=ARG]" and the "fault"
// command name it. Each mode is on until replaced by the same mode with another argument
// or switched off with all the others by "none".
struct FaultMode
{
    enum class Kind {
        None,              // "none": every mode off
        Pieces,            // "pieces[=MS]": answers in pieces of 1 to 3 bytes, MS apart
        Late,              // "late=MS": answers MS late
        Garbled,           // "garbled": prompts with one letter changed
        HangUpAfterLines,  // "hangup-after-lines=N": unplugged after N lines of the next transfer
        HoldAfterLines,    // "hold-after-lines=N": XOFF after N lines of the next transfer, and no XON
        Flood,             // "flood[=BYTES_PER_S]": numbered lines between the answers
    };

    Kind kind = Kind::None;
    // Milliseconds, lines or bytes per second; 0 for the modes that take no argument.
    int argument = 0;

    bool operator==(const FaultMode &) const = default;
};

// The modes as a message lists them.
std::string_view faultModeForms();

// Reads "NAME" or "NAME=ARG". Returns none, and in `why` what is wrong, for an unknown
// name or an argument the mode does not take.
std::optional<FaultMode> parseFaultMode(std::string_view text, std::string &why);
