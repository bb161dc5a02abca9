// The virtual drive's command lines on standard input. A line is a command
// exactly when a plain reading of the stated forms takes it, and the reason
// given for any other line is printable text, so that echoing it can do
// nothing to the terminal that shows it.
#include "ControlCommand.h"
#include "WholeNumber.h"

#include "ExpectedNumber.h"
#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Strips spaces, tabs and CRs from both ends but not LF, so "plug\n" stays one word and matches no
// command. The result is a view into the caller's bytes and lives no longer than they do.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The mode named by "NAME" or "NAME=ARG", with its argument.
std::optional<FaultMode> ExpectedMode(std::string_view text)
{
    const std::size_t equals = text.find('=');
    // Without "=", `equals` is npos and substr takes the whole text as the name.
    const std::string_view name = text.substr(0, equals);
    // Kept apart from an empty argument: "pieces" falls back to 5, while "pieces=" is refused
    // because ExpectedNumber takes no empty text.
    const bool given = equals != std::string_view::npos;
    const std::string_view argument = given ? text.substr(equals + 1) : std::string_view();
    constexpr int most = std::numeric_limits<int>::max();
    // A fallback of nullopt makes the argument compulsory: "late" alone gives no mode, "late=0"
    // gives one. The fallback is used as it stands, without the range check.
    const auto withArgument = [&](FaultMode::Kind kind, int least, std::optional<int> fallback) -> std::optional<FaultMode> {
        const std::optional<int> value = given ? ExpectedNumber(argument, least, most) : fallback;
        return value ? std::optional(FaultMode{kind, *value}) : std::nullopt;
    };
    if (name == "none" && !given)
        return FaultMode{FaultMode::Kind::None, 0};
    if (name == "garbled" && !given)
        return FaultMode{FaultMode::Kind::Garbled, 0};
    if (name == "pieces")
        return withArgument(FaultMode::Kind::Pieces, 1, 5);
    if (name == "late")
        return withArgument(FaultMode::Kind::Late, 0, std::nullopt);
    if (name == "hangup-after-lines")
        return withArgument(FaultMode::Kind::HangUpAfterLines, 1, std::nullopt);
    if (name == "hold-after-lines")
        return withArgument(FaultMode::Kind::HoldAfterLines, 1, std::nullopt);
    if (name == "flood")
        return withArgument(FaultMode::Kind::Flood, 1, 50000);
    return std::nullopt;
}

// Splits the line at its first blank into a word and a trimmed rest: " values \t20\r" becomes
// "values" and "20", giving a rate of 20.
std::optional<ControlCommand> Expected(std::string_view line)
{
    const std::string_view text = Trimmed(line);
    const std::size_t blank = text.find_first_of(" \t\r");
    const std::string_view word = text.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trimmed(text.substr(blank));
    if ((word == "plug" || word == "unplug") && rest.empty())
        return ControlCommand{word == "plug" ? ControlCommand::Kind::Plug : ControlCommand::Kind::Unplug, {}, std::nullopt};
    // Tested before the number, which would refuse "off". The missing rate is what tells this
    // command from one that sets a rate.
    if (word == "values" && rest == "off")
        return ControlCommand{ControlCommand::Kind::Values, {}, std::nullopt};
    if (word == "values") {
        const std::optional<int> rate = ExpectedNumber(rest, 1, std::numeric_limits<int>::max());
        return rate ? std::optional(ControlCommand{ControlCommand::Kind::Values, {}, rate}) : std::nullopt;
    }
    // A mode is a single word, so "fault late=5" passes and "fault late = 5" does not.
    if (word != "fault" || rest.empty() || rest.find_first_of(" \t\r") != std::string_view::npos)
        return std::nullopt;
    const std::optional<FaultMode> mode = ExpectedMode(rest);
    return mode ? std::optional(ControlCommand{ControlCommand::Kind::Fault, *mode, std::nullopt}) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // The bounds are arbitrary, even negative or with `least` above `most`; both readings must
    // still agree, then on no number at all.
    const int least = input.ConsumeIntegral<int>();
    const int most = input.ConsumeIntegral<int>();
    const std::string line = input.ConsumeRemainingBytesAsString();

    FUZZ_CHECK(wholeNumber(line, least, most) == ExpectedNumber(line, least, most));

    std::string why;
    const std::optional<ControlCommand> command = parseControlCommand(line, why);
    FUZZ_CHECK(command == Expected(line));
    // An empty reason means acceptance, so every refusal has to fill `why`.
    FUZZ_CHECK(command.has_value() == why.empty());
    // Bytes from 0x80 up fail whether char is signed (negative, below ' ') or unsigned (above
    // 0x7E).
    for (char c : why)
        FUZZ_CHECK(c >= ' ' && c < 0x7F);
    return 0;
}
