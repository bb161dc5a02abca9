/*
 * Looks a fault mode's name up in one table whose rows also hold the smallest argument, the
 * default and the message for a bad argument. The parser splits the text at the first '=' and lets
 * the matching row decide the rest. A new mode needs a row there and a mention in the list of
 * forms, which is written out separately.
 */
#include "FaultMode.h"

#include "ShownText.h"
#include "WholeNumber.h"

#include <limits>

namespace {

struct Form
{
    std::string_view name;
    FaultMode::Kind kind;
    // How the argument is written and what it must be; empty for a mode that takes none.
    std::string_view argument;
    int least;
    // The argument's value when it is left out; none when it must be given.
    std::optional<int> fallback;
};

constexpr Form forms[] = {
    { "none", FaultMode::Kind::None, "", 0, 0 },
    { "pieces", FaultMode::Kind::Pieces, "pieces[=MS]: MS must be a whole number of milliseconds, at least 1", 1, 5 },
    { "late", FaultMode::Kind::Late, "late=MS: MS must be a whole number of milliseconds", 0, std::nullopt },
    { "garbled", FaultMode::Kind::Garbled, "", 0, 0 },
    { "hangup-after-lines", FaultMode::Kind::HangUpAfterLines,
      "hangup-after-lines=N: N must be a whole number of lines, at least 1", 1, std::nullopt },
    { "hold-after-lines", FaultMode::Kind::HoldAfterLines,
      "hold-after-lines=N: N must be a whole number of lines, at least 1", 1, std::nullopt },
    { "flood", FaultMode::Kind::Flood,
      "flood[=BYTES_PER_S]: BYTES_PER_S must be a whole number, at least 1", 1, 50000 },
};

}

std::string_view faultModeForms()
{
    return "pieces[=MS], late=MS, garbled, hangup-after-lines=N, hold-after-lines=N, flood[=BYTES_PER_S], none";
}

std::optional<FaultMode> parseFaultMode(std::string_view text, std::string &why)
{
    const std::size_t equals = text.find('=');
    // Without an '=', `equals` is npos and substr takes the whole text.
    const std::string_view name = text.substr(0, equals);
    for (const Form &form : forms) {
        if (name != form.name)
            continue;
        if (form.argument.empty()) {
            // Tests for the '=' itself, so "garbled=" is refused although nothing follows it.
            if (equals == std::string_view::npos)
                return FaultMode { form.kind, 0 };
            why = std::string(form.name) + " takes no argument";
            return std::nullopt;
        }
        // "pieces" gives the fallback 5 and "pieces=20" gives 20; "late" has no fallback and
        // fails. The fallback stands in only for a missing '=': "pieces=" hands empty text to
        // wholeNumber.
        const std::optional<int> argument = equals == std::string_view::npos
            ? form.fallback
            : wholeNumber(text.substr(equals + 1), form.least, std::numeric_limits<int>::max());
        if (argument)
            return FaultMode { form.kind, *argument };
        why = form.argument;
        return std::nullopt;
    }
    why = (name.empty() ? std::string("no fault mode named") : "unknown fault mode '" + shownText(name) + "'")
        + "; the modes are " + std::string(faultModeForms());
    return std::nullopt;
}
