/*
 * Turns one line of text into a command or into a reason for refusing it. The line is trimmed and
 * split at its first blank; the word before it picks the branch, and that branch judges the rest.
 * A refusal returns none and leaves the reason in `why`.
 */
#include "ControlCommand.h"

#include "ShownText.h"
#include "WholeNumber.h"

#include <limits>

namespace {

constexpr std::string_view blanks = " \t\r";
constexpr std::string_view commandForms = "fault NAME[=ARG], unplug, plug, values BYTES_PER_S|off";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    // A line of blanks alone must end here, since the length below needs a first and a last
    // character. With " plug\r" these are at 1 and 4, so four characters are kept.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}

std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string &why)
{
    const std::string_view text = trimmed(line);
    const std::size_t blank = text.find_first_of(blanks);
    const std::string_view word = text.substr(0, blank);
    // As `text` has no blanks at its end, a blank found here means that `rest` is not empty.
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : trimmed(text.substr(blank));

    if (word == "fault") {
        if (rest.empty() || rest.find_first_of(blanks) != std::string_view::npos) {
            why = "fault takes one mode: " + std::string(faultModeForms());
            return std::nullopt;
        }
        // The reason for a mode that does not parse is left to parseFaultMode, which gets `why`.
        const std::optional<FaultMode> mode = parseFaultMode(rest, why);
        if (!mode)
            return std::nullopt;
        return ControlCommand { ControlCommand::Kind::Fault, *mode, std::nullopt };
    }
    if (word == "unplug" || word == "plug") {
        if (!rest.empty()) {
            why = std::string(word) + " takes no argument";
            return std::nullopt;
        }
        return ControlCommand { word == "plug" ? ControlCommand::Kind::Plug : ControlCommand::Kind::Unplug, {}, std::nullopt };
    }
    if (word == "values") {
        if (rest == "off")
            return ControlCommand { ControlCommand::Kind::Values, {}, std::nullopt };
        if (const std::optional<int> rate = wholeNumber(rest, 1, std::numeric_limits<int>::max()))
            return ControlCommand { ControlCommand::Kind::Values, {}, rate };
        why = "values takes BYTES_PER_S, a whole number of at least 1, or off";
        return std::nullopt;
    }
    why = (word.empty() ? std::string("empty command") : "unknown command '" + shownText(word) + "'")
        + "; the commands are " + std::string(commandForms);
    return std::nullopt;
}
