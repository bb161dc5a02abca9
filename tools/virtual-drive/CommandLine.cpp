#include "CommandLine.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <getopt.h>

namespace {

// Decimal digits only, at least `least`; false when the text is anything else or too big.
bool readMilliseconds(const char *text, int least, std::chrono::milliseconds &value)
{
    const char *end = text + std::strlen(text);
    int number = 0;
    const auto [stop, error] = std::from_chars(text, end, number);
    if (text == end || *text == '-' || error != std::errc() || stop != end || number < least)
        return false;
    value = std::chrono::milliseconds(number);
    return true;
}

}

CommandLine CommandLine::parse(int argc, char **argv)
{
    enum { Help = 'h', Link = 'l', RecordDir = 'r', Loader = 'L', IdleMs = 'i', Silent = 's',
           ReplyDelay = 'd', NeverFinish = 'n' };
    static const option options[] = {
        { "help", no_argument, nullptr, Help },
        { "link", required_argument, nullptr, Link },
        { "record-dir", required_argument, nullptr, RecordDir },
        { "loader", no_argument, nullptr, Loader },
        { "idle-ms", required_argument, nullptr, IdleMs },
        { "silent", no_argument, nullptr, Silent },
        { "reply-delay", required_argument, nullptr, ReplyDelay },
        { "never-finish", no_argument, nullptr, NeverFinish },
        { nullptr, 0, nullptr, 0 },
    };

    CommandLine result;
    const auto refuse = [&](const char *name, const char *what) {
        std::fprintf(stderr, "%s: option '--%s' needs %s\n", argv[0], name, what);
        result.outcome = Outcome::UsageError;
        return result;
    };
    int option;
    while ((option = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        switch (option) {
        case Help:
            result.outcome = Outcome::ShowHelp;
            return result;
        case Link:
            if (*optarg == '\0')
                return refuse("link", "a non-empty argument");
            result.linkPath = optarg;
            break;
        case RecordDir:
            if (*optarg == '\0')
                return refuse("record-dir", "a non-empty argument");
            result.recordDir = optarg;
            break;
        case Loader:
            result.behaviour.startInLoader = true;
            break;
        case IdleMs:
            if (!readMilliseconds(optarg, 1, result.behaviour.idle))
                return refuse("idle-ms", "a whole number of milliseconds, at least 1");
            break;
        case Silent:
            result.behaviour.silent = true;
            break;
        case ReplyDelay:
            if (!readMilliseconds(optarg, 0, result.replyDelay))
                return refuse("reply-delay", "a whole number of milliseconds");
            break;
        case NeverFinish:
            result.behaviour.neverFinish = true;
            break;
        default:
            result.outcome = Outcome::UsageError;
            return result;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\n", argv[0], argv[optind]);
        result.outcome = Outcome::UsageError;
    }
    return result;
}

const char *CommandLine::usage()
{
    return "Usage: korvant-virtual-drive [OPTION]...\n"
           "\n"
           "Plays a motor drive on a new pseudo-terminal and prints the terminal's path\n"
           "as the first line on standard output once it is ready.\n"
           "\n"
           "  --link PATH         also make PATH a symbolic link to the terminal (an\n"
           "                      existing symbolic link there is replaced); it is removed\n"
           "                      at exit\n"
           "  --record-dir DIR    keep in DIR (made when missing): received.bin, every byte\n"
           "                      received, and the data of the last transfer of each kind,\n"
           "                      each file written whole when its transfer ends:\n"
           "                      parameters.bin, program.bin, firmware.hex\n"
           "  --loader            start in the firmware loader instead of the drive\n"
           "  --idle-ms MS        a program download ends when the line has been quiet\n"
           "                      for MS milliseconds (default 300)\n"
           "  --silent            answer nothing at all (everything is still recorded)\n"
           "  --reply-delay MS    send every answer MS milliseconds late\n"
           "  --never-finish      never announce the end of a download\n"
           "  --help              show this text\n"
           "\n"
           "Ends on SIGTERM or SIGINT.\n";
}
