#pragma once

#include "LineAssembler.h"
#include "LineCountdown.h"
#include "ParameterTable.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using DriveClock = std::chrono::steady_clock;

// How the drive behaves beyond its command language: where it starts, how long a quiet
// line ends a program download, and the faults it can play for tests.
struct DriveBehaviour
{
    std::chrono::milliseconds idle { 300 };
    bool startInLoader = false;
    // Answers nothing at all; everything else, the stored transfers included, goes on.
    bool silent = false;
    // Never announces the end of a download; it still ends and is still stored.
    bool neverFinish = false;
};

// Data the drive took in one transfer, byte for byte as it came from the line.
struct Transfer
{
    enum class Kind { Parameters, Program, Firmware };

    Kind kind;
    std::string bytes;

    bool operator==(const Transfer &) const = default;
};

// The name under which a transfer of this kind is kept in the record folder.
const char *recordName(Transfer::Kind kind);

// The drive's side of the command language and of its dialogues, without any I/O: fed
// with the bytes received from the line and told the time, it returns what the drive
// sends back and the transfers that have just ended.
//
// Commands are lines. "ULC" gets the parameter block, "PN<n>=<value>" writes are stored,
// "?VER" gets the version text, and the dialogues run as the configurator expects:
// - parameter download: "DLC", then a block from "{" to "}" whose lines are stored as
//   they come; a line of any other kind gives the block up and is taken as a command;
// - program download: "MD=5", "EXIT", "DPI" get "Ok", "DLP" asks, "Y" opens the data;
//   every byte from there on is program until the line has been quiet for the idle time
//   after the last one (the drive waits for the first byte without limit);
// - motor setup: "MT=H" and a four-character code asks for confirmation, "RESET H"
//   reports standby;
// - the firmware loader: every empty line asks, two "Y" in a row after the question open
//   the data, Intel-HEX lines up to the end-of-file record; then the drive takes
//   commands.
// Lines that need no answer ("SAVE C", "SAVE P", "Y", "SU=...", "IMD=...", "DF", motion
// commands) and lines the drive does not know get none.
//
// Two faults are played here: garbled prompts, and a hang-up in the middle of a transfer.
class DriveLogic
{
public:
    struct Output
    {
        std::string reply;
        std::vector<Transfer> transfers;
        // Set when the drive hung up: how many of the bytes received it took before. What
        // it would have answered is lost with the line.
        std::optional<std::size_t> hungUpAfter;
    };

    explicit DriveLogic(DriveBehaviour behaviour = {});

    // Every prompt of the dialogues and the "Ver." of the version text are sent garbled
    // (see garbled()); the parameter block is not.
    void setGarbled(bool garbled) { m_garbled = garbled; }
    // The next transfer to open ends in a hang-up once its data hold `lines` line ends:
    // the drive does not act on the last of these lines nor take the bytes after it, the
    // transfer is dropped and the line is lost (see lineLost). None: no hang-up, also not
    // in a transfer under way.
    void hangUpInNextTransfer(std::optional<int> lines);
    // The next transfer to open has the drive hold the line once its data hold `lines`
    // line ends: XOFF goes out before the rest of that answer, and no XON ever follows.
    // The drive still takes what comes. None: no hold.
    void holdInNextTransfer(std::optional<int> lines);
    // The line is gone: a transfer under way is dropped, a line begun is forgotten, and
    // the drive takes commands again, or in its loader waits for an empty line. The
    // parameters stay.
    void lineLost();

    Output receive(std::string_view bytes, DriveClock::time_point now);
    // Lets time pass without input: a program download ends once the line has been quiet
    // for the idle time.
    Output tick(DriveClock::time_point now);
    // When tick has something to do if no bytes arrive before.
    std::optional<DriveClock::time_point> deadline() const;

    const ParameterTable &parameters() const { return m_parameters; }

private:
    enum class State {
        Commands,
        BlockExpected,    // after "DLC", until the "{" line
        Block,            // inside a downloaded parameter block
        ProgramQuestion,  // after "DLP", until the answer to "Continue? (Y/N)"
        Program,          // raw program data
        LoaderWaiting,    // the loader, waiting for an empty line
        LoaderAsked,      // "Enter Y/N please" sent, no "Y" yet
        LoaderConfirmed,  // one "Y" received
        Firmware,         // Intel-HEX lines up to the end-of-file record
    };

    void handleLine(const std::string &line, Output &output);
    void handleCommand(std::string_view text, Output &output);
    void handleBlockLine(std::string_view text, Output &output);
    void handleLoaderLine(std::string_view text, Output &output);
    void say(std::string_view prompt, Output &output) const;
    void openTransfer();
    std::size_t keep(std::string_view data);
    void endTransfer(Transfer::Kind kind, std::string_view finished, Output &output);
    void endIdleProgram(DriveClock::time_point now, Output &output);
    void settle(Output &output) const;
    void applyParameterWrite(std::string_view text);
    std::string parameterBlock() const;

    DriveBehaviour m_behaviour;
    State m_state;
    LineAssembler m_lines;
    ParameterTable m_parameters;
    // The bytes of the transfer under way.
    std::string m_transfer;
    // Set by the first byte of program data and moved on by every later one.
    std::optional<DriveClock::time_point> m_programEnd;
    bool m_garbled = false;
    // For the next transfer to open, and for the one under way.
    std::optional<int> m_hangUpLines;
    std::optional<LineCountdown> m_hangUpCountdown;
    bool m_hungUp = false;
    std::optional<int> m_holdLines;
    std::optional<LineCountdown> m_holdCountdown;
    bool m_holdNow = false;
};
