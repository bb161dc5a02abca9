#include "CommandLine.h"

#include <cstdio>
#include <getopt.h>

CommandLine CommandLine::parse(int argc, char **argv)
{
    enum { Help = 'h', Link = 'l', Record = 'r' };
    static const option options[] = {
        { "help", no_argument, nullptr, Help },
        { "link", required_argument, nullptr, Link },
        { "record", required_argument, nullptr, Record },
        { nullptr, 0, nullptr, 0 },
    };

    CommandLine result;
    int option;
    while ((option = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        switch (option) {
        case Help:
            result.outcome = Outcome::ShowHelp;
            return result;
        case Link:
        case Record:
            if (*optarg == '\0') {
                std::fprintf(stderr, "%s: option '--%s' needs a non-empty argument\n", argv[0],
                             option == Link ? "link" : "record");
                result.outcome = Outcome::UsageError;
                return result;
            }
            (option == Link ? result.linkPath : result.recordPath) = optarg;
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
    return "Usage: korvant-virtual-drive [--link PATH] [--record FILE]\n"
           "\n"
           "Plays a motor drive on a new pseudo-terminal and prints the terminal's path\n"
           "as the first line on standard output once it is ready.\n"
           "\n"
           "  --link PATH     also make PATH a symbolic link to the terminal (an existing\n"
           "                  symbolic link there is replaced); it is removed at exit\n"
           "  --record FILE   append every byte received from the line to FILE, unchanged\n"
           "  --help          show this text\n"
           "\n"
           "Ends on SIGTERM or SIGINT.\n";
}
