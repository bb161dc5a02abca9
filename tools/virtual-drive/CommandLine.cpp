/*
 * Turns the program's arguments into a CommandLine, and holds the version and help texts. parse()
 * first goes through the options, storing their values but setting the fault texts aside, then
 * reads those texts by the rules of the mode chosen, and last checks the options against each
 * other. Errors are printed to standard error and come back as the UsageError outcome with the
 * other fields partly filled, so a caller has to look at the outcome before it uses them.
 */
#include "CommandLine.h"

#include "LinePacer.h"
#include "Version.h"
#include "WholeNumber.h"

#include <algorithm>
#include <cstdio>
#include <getopt.h>
#include <limits>

namespace {

// Writes to value only when wholeNumber() gives a number, so a refused text leaves the caller's
// default in place.
bool readNumber(const char *text, int least, int most, int &value)
{
    const std::optional<int> number = wholeNumber(text, least, most);
    if (number)
        value = *number;
    return number.has_value();
}

// Reading through an int limits a time to 2147483647 ms, a little under 25 days, so parse() can
// later cast the count of --reply-delay back to int without loss. The lower bound is the caller's
// choice: --idle-ms forbids 0, --reply-delay allows it.
bool readMilliseconds(const char *text, int least, std::chrono::milliseconds &value)
{
    int number = 0;
    if (!readNumber(text, least, std::numeric_limits<int>::max(), number))
        return false;
    value = std::chrono::milliseconds(number);
    return true;
}

// Slave addresses above 247 are reserved, and 0 addresses every slave at once.
constexpr int highestSlaveId = 247;

}

// LinePacer is asked only about a positive rate; any other gives a zero time. At the ten bits a
// byte that usage() states, 9600 baud comes to about 1.04 ms a byte.
std::chrono::nanoseconds CommandLine::byteTime() const
{
    return baud > 0 ? LinePacer::byteTimeAt(baud) : std::chrono::nanoseconds::zero();
}

// The first wrong option ends the parse, and so does --help or --version: what follows is not
// looked at, while a mistake before it is still reported. getopt_long() keeps its position in
// global variables, so a second call in the same process would not start again at the first
// argument unless optind were reset.
CommandLine CommandLine::parse(int argc, char **argv)
{
    // These are the values getopt_long() returns for the long options. They need only differ from
    // each other: the string of short options passed to it is empty, so -h or -V is refused.
    enum { Help = 'h', Version = 'V', Link = 'l', RecordDir = 'r', Loader = 'L', IdleMs = 'i', Silent = 's',
           ReplyDelay = 'd', NeverFinish = 'n', Fault = 'f', Modbus = 'm', SlaveId = 'S', Baud = 'b', Values = 'v' };
    // The entry of zeros ends the table, as getopt_long() is given no length. An optional argument
    // is taken only when attached with '=': "--values=500" sets the rate, while "--values 500"
    // leaves 500 over as an unexpected argument.
    static const option options[] = {
        { "help", no_argument, nullptr, Help },
        { "version", no_argument, nullptr, Version },
        { "link", required_argument, nullptr, Link },
        { "record-dir", required_argument, nullptr, RecordDir },
        { "loader", no_argument, nullptr, Loader },
        { "idle-ms", required_argument, nullptr, IdleMs },
        { "silent", no_argument, nullptr, Silent },
        { "reply-delay", required_argument, nullptr, ReplyDelay },
        { "never-finish", no_argument, nullptr, NeverFinish },
        { "fault", required_argument, nullptr, Fault },
        { "modbus", no_argument, nullptr, Modbus },
        { "slave-id", required_argument, nullptr, SlaveId },
        { "baud", required_argument, nullptr, Baud },
        { "values", optional_argument, nullptr, Values },
        { nullptr, 0, nullptr, 0 },
    };

    CommandLine result;
    // Prints the complaint, marks the result as a usage error and returns a copy of it, so that a
    // case can leave parse() with a single return statement.
    const auto refuse = [&](const char *name, const char *what) {
        std::fprintf(stderr, "%s: option '--%s' needs %s\n", argv[0], name, what);
        result.outcome = Outcome::UsageError;
        return result;
    };
    // Options of one mode only, to refuse them in the other.
    const char *commandOption = nullptr;
    // As with commandOption, null means none was given, and a later option overwrites an earlier
    // one: the final check needs just one name for its message.
    const char *modbusOption = nullptr;
    // The fault modes are read once the mode is known, each mode having its own, in the
    // order given with --reply-delay's: a later one replaces an earlier one. Empty
    // stands for --reply-delay's.
    std::vector<std::string> faultTexts;
    std::vector<int> slaveIds;
    // From here on this name hides the struct of getopt.h, so the table above has to be declared
    // first.
    int option;
    while ((option = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        switch (option) {
        case Help:
            result.outcome = Outcome::ShowHelp;
            return result;
        case Version:
            result.outcome = Outcome::ShowVersion;
            return result;
        case Link:
            // getopt_long() makes sure that an argument is there, not that it has any text:
            // "--link=" arrives here as an empty string.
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
            commandOption = "loader";
            break;
        case IdleMs:
            if (!readMilliseconds(optarg, 1, result.behaviour.idle))
                return refuse("idle-ms", "a whole number of milliseconds, at least 1");
            commandOption = "idle-ms";
            break;
        // Not noted in commandOption, and so accepted with --modbus as well.
        case Silent:
            result.behaviour.silent = true;
            break;
        case ReplyDelay:
            if (!readMilliseconds(optarg, 0, result.replyDelay))
                return refuse("reply-delay", "a whole number of milliseconds");
            // Holds this option's place among the faults: "--fault late=50 --reply-delay 20" ends
            // with 20, the other order with 50. When --reply-delay is repeated, each place gets
            // the last value given, since replyDelay keeps only that one.
            faultTexts.emplace_back();
            break;
        case NeverFinish:
            result.behaviour.neverFinish = true;
            commandOption = "never-finish";
            break;
        case Fault:
            faultTexts.emplace_back(optarg);
            break;
        case Modbus:
            result.modbus = true;
            break;
        case SlaveId: {
            int id = 0;
            if (!readNumber(optarg, 1, highestSlaveId, id))
                return refuse("slave-id", "a whole number from 1 to 247");
            // An id has to name one slave, so "--slave-id 3 --slave-id 3" is refused instead of
            // being merged into one.
            if (std::find(slaveIds.begin(), slaveIds.end(), id) != slaveIds.end())
                return refuse("slave-id", "a different id each time");
            slaveIds.push_back(id);
            modbusOption = "slave-id";
            break;
        }
        case Baud:
            if (!readNumber(optarg, 1, std::numeric_limits<int>::max(), result.baud))
                return refuse("baud", "a whole number of bits per second, at least 1");
            break;
        case Values: {
            // Stays at this rate for a bare "--values", where optarg is null; that is why optarg
            // is tested before it is read.
            int rate = 1000;
            if (optarg && !readNumber(optarg, 1, std::numeric_limits<int>::max(), rate))
                return refuse("values", "a whole number of bytes per second, at least 1");
            result.valuesRate = rate;
            commandOption = "values";
            break;
        }
        // An unknown option or a lacking argument ends up here. getopt_long() has already printed
        // the reason, so nothing is added.
        default:
            result.outcome = Outcome::UsageError;
            return result;
        }
    }
    // Ids given replace the default list instead of adding to it. This has to come before the loop
    // below, which looks up the slaves that faults name.
    if (!slaveIds.empty())
        result.slaveIds = slaveIds;
    // By now every option has been read, so --modbus counts wherever it stood, and a fault may
    // name a slave whose --slave-id came after it. A text that is accepted goes on to the next
    // one; a text that is not falls through to the message at the end of the loop.
    for (const std::string &text : faultTexts) {
        std::string why;
        if (text.empty()) {
            // With --modbus the delay is not turned into a fault and stays in replyDelay alone.
            if (!result.modbus)
                result.faults.push_back({ FaultMode::Kind::Late, static_cast<int>(result.replyDelay.count()) });
            continue;
        }
        if (!result.modbus) {
            const std::optional<FaultMode> mode = parseFaultMode(text, why);
            if (mode) {
                result.faults.push_back(*mode);
                commandOption = "fault";
                continue;
            }
        } else if (const std::optional<SlaveFault> fault = parseSlaveFault(text, why)) {
            // Kind::None is not checked against the list of slaves. Any other fault must name a
            // slave on the line: with ids 1 and 2, a fault for 5 sets the reason to "no slave with
            // id 5" and falls through to the message below.
            if (fault->kind != SlaveFault::Kind::None
                && std::find(result.slaveIds.begin(), result.slaveIds.end(), fault->slaveId) == result.slaveIds.end())
                why = "no slave with id " + std::to_string(fault->slaveId);
            else {
                result.slaveFaults.push_back(*fault);
                continue;
            }
        } else if (std::string ignored; parseFaultMode(text, ignored)) {
            // Reached when the text is no Modbus fault but is one of the command language, such as
            // "garbled". The second parse serves only to give this clearer message, and its own
            // reason goes to a separate string so that the first one survives in `why` when both
            // parsers refuse the text.
            std::fprintf(stderr, "%s: option '--fault' does not apply to --modbus: %s is a fault of the command language\n",
                         argv[0], text.c_str());
            result.outcome = Outcome::UsageError;
            return result;
        }
        // `why` comes from the parser of the current mode, or from the lookup of the slave id
        // above.
        std::fprintf(stderr, "%s: option '--fault': %s\n", argv[0], why.c_str());
        result.outcome = Outcome::UsageError;
        return result;
    }
    // getopt_long() moves arguments that are not options behind those that are, so optind stands
    // at the first of them, the one named here. The checks form one chain so that a single message
    // is printed. They wait until the end because --modbus may follow the option it conflicts
    // with: "--loader --modbus" and "--modbus --loader" both give the same complaint about
    // --loader.
    if (optind < argc) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\n", argv[0], argv[optind]);
        result.outcome = Outcome::UsageError;
    } else if (result.modbus && commandOption) {
        std::fprintf(stderr, "%s: option '--%s' does not apply to --modbus\n", argv[0], commandOption);
        result.outcome = Outcome::UsageError;
    } else if (!result.modbus && modbusOption) {
        std::fprintf(stderr, "%s: option '--%s' needs --modbus\n", argv[0], modbusOption);
        result.outcome = Outcome::UsageError;
    }
    return result;
}

std::string CommandLine::versionStatement()
{
    // The std::string in front is what lets + join the pieces; the adjacent literals after the
    // last + are already one literal to the compiler.
    return std::string("korvant-virtual-drive (KORVANT設定器) ") + KORVANT_VERSION_TEXT + "\n"
           "License: GPL-3.0-or-later, the GNU General Public License version 3 or later\n"
           "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

const char *CommandLine::usage()
{
    // A single literal that lives as long as the program, so the caller has nothing to free. Its
    // numbers are written by hand and have to be changed together with the code: 247 also stands
    // in highestSlaveId and in the complaint about --slave-id, and the default of 1000 for
    // --values is set in parse(). A new option likewise needs its entry in the table, its case in
    // the switch and its lines here.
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
           "                      parameters.bin, program.bin, firmware.hex; with --modbus,\n"
           "                      modbus-writes.txt instead of the transfers: a line\n"
           "                      \"<address> <value>\" for each register write confirmed\n"
           "                      (function 06), added as it happens\n"
           "  --loader            start in the firmware loader instead of the drive\n"
           "  --idle-ms MS        a program download ends when the line has been quiet\n"
           "                      for MS milliseconds (default 300)\n"
           "  --silent            answer nothing at all (everything is still recorded)\n"
           "  --reply-delay MS    send every answer MS milliseconds late (the same as\n"
           "                      --fault late=MS)\n"
           "  --never-finish      never announce the end of a download\n"
           "  --fault NAME[=ARG]  play a fault, repeatable (see below)\n"
           "  --modbus            be a Modbus RTU slave instead of taking commands: 16\n"
           "                      coils, 16 discrete inputs, 65536 holding registers and\n"
           "                      16 input registers that follow a motor (see the README)\n"
           "  --slave-id N        the slave's device id, 1 to 247 (default 1); given again,\n"
           "                      one more slave on the same line, with tables of its own;\n"
           "                      requests for other ids get no answer\n"
           "  --baud N            carry bytes both ways no faster than a line of N bits\n"
           "                      per second, ten bits a byte (default: unpaced)\n"
           "  --values[=BYTES_PER_S]  print the motor's values between the answers, a line\n"
           "                      \"pos:<counts>,vel:<rpm>,cur:<0.01 A>\" after another at\n"
           "                      most BYTES_PER_S bytes a second (default 1000), as a\n"
           "                      drive program does; moves (MA, MR, H), jogs (JGF, JGR,\n"
           "                      JG0, PN14=rpm) and STOP move the motor, which follows\n"
           "                      them as a servo loop with a little overshoot\n"
           "  --help              show this text\n"
           "  --version           show the version and the licence\n"
           "\n"
           "Fault modes of the command language:\n"
           "  pieces[=MS]         every answer in pieces of 1, 2, 3, 1, 2, 3, ... bytes,\n"
           "                      MS milliseconds apart (default 5)\n"
           "  late=MS             every answer MS milliseconds late\n"
           "  garbled             every prompt with its last letter replaced by the next\n"
           "                      in the alphabet ('z' by 'a'); \"Ver.\" becomes \"Ves.\"\n"
           "  hangup-after-lines=N  unplug (see below) once N lines of the next transfer\n"
           "                      have come\n"
           "  hold-after-lines=N  XOFF once N lines of the next transfer have come, and\n"
           "                      no XON after it: the line stays held\n"
           "  flood[=BYTES_PER_S] lines \"FLOOD 000000\" upwards between the answers, at\n"
           "                      most BYTES_PER_S bytes a second (default 50000)\n"
           "  none                all modes off\n"
           "\n"
           "Fault modes with --modbus:\n"
           "  silent-id=ID        the slave with that id answers nothing\n"
           "  late-id=ID:MS       its answers leave MS milliseconds late\n"
           "  none                all modes off\n"
           "\n"
           "Standard input takes one command a line, each answered with one line on\n"
           "standard output, \"ok\" or \"error: <why>\":\n"
           "  fault NAME[=ARG]    switch a fault mode on, or with none all of them off\n"
           "  unplug              close the terminal, as a pulled USB converter, and\n"
           "                      remove the link\n"
           "  plug                a new terminal, the link to it again; the answer is\n"
           "                      \"ok <terminal path>\"\n"
           "  values BYTES_PER_S  the values mode on at that rate (see --values), or with\n"
           "  values off          off; the answer is \"ok <lines>\", the lines the stream\n"
           "                      on before had sent (0 when none was on)\n"
           "and with --modbus also:\n"
           "  show ID TABLE ADDRESS COUNT  the values a slave holds, \"ok V V ...\"\n"
           "  set ID TABLE ADDRESS VALUE...  put values into its coils or holding registers\n"
           "                      (TABLE: coils, discrete, holding, input)\n"
           "The drive runs on when standard input ends.\n"
           "\n"
           "Ends on SIGTERM, SIGINT or SIGHUP, its link removed.\n";
}
