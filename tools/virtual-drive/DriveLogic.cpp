#include "DriveLogic.h"

#include "Garbling.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace {

// The prompts, each sent as a line of its own.
constexpr std::string_view dataPrompt = "Please download the data now";
constexpr std::string_view downloadFinished = "Download Finished";
constexpr std::string_view ok = "Ok";
constexpr std::string_view continueQuestion = "Continue? (Y/N)";
constexpr std::string_view programPrompt = "Please download the program now";
constexpr std::string_view confirmQuestion = "Are you sure? (Y/N)";
constexpr std::string_view standby = "System standby";
constexpr std::string_view loaderQuestion = "Enter Y/N please";
constexpr std::string_view firmwarePrompt = "Please download the program";
constexpr std::string_view firmwareFinished = "Download finished";
constexpr char xoff = '\x13';
// The version text: its mark, which a reader looks for, and the rest.
constexpr std::string_view versionMark = "Ver.";
constexpr std::string_view versionRest = "1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n";
constexpr std::string_view lineEnd = "\r\n";

// "MT=H" and the motor's four-character code.
bool isMotorTypeLine(std::string_view text)
{
    return text.size() == 8 && text.starts_with("MT=H")
        && std::ranges::all_of(text.substr(4), [](char c) { return c > ' ' && c < 0x7f; });
}

// Intel HEX writes its digits in either case.
bool isEndOfFileRecord(std::string_view text)
{
    constexpr std::string_view record = ":00000001FF";
    return std::ranges::equal(text, record, [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

}

const char *recordName(Transfer::Kind kind)
{
    switch (kind) {
    case Transfer::Kind::Parameters:
        return "parameters.bin";
    case Transfer::Kind::Program:
        return "program.bin";
    case Transfer::Kind::Firmware:
        return "firmware.hex";
    }
    return "";
}

DriveLogic::DriveLogic(DriveBehaviour behaviour)
    : m_behaviour(behaviour)
    , m_state(behaviour.startInLoader ? State::LoaderWaiting : State::Commands)
{
}

void DriveLogic::hangUpInNextTransfer(std::optional<int> lines)
{
    m_hangUpLines = lines;
    if (!lines)
        m_hangUpCountdown.reset();
}

void DriveLogic::holdInNextTransfer(std::optional<int> lines)
{
    m_holdLines = lines;
    if (!lines)
        m_holdCountdown.reset();
}

void DriveLogic::lineLost()
{
    const bool inLoader = m_state == State::LoaderWaiting || m_state == State::LoaderAsked
        || m_state == State::LoaderConfirmed || m_state == State::Firmware;
    m_state = inLoader ? State::LoaderWaiting : State::Commands;
    m_lines = LineAssembler();
    m_transfer.clear();
    m_programEnd.reset();
    m_hangUpCountdown.reset();
    m_holdCountdown.reset();
}

DriveLogic::Output DriveLogic::receive(std::string_view bytes, DriveClock::time_point now)
{
    Output output;
    endIdleProgram(now, output);
    const std::size_t size = bytes.size();
    m_hungUp = false;
    while (!bytes.empty() && !m_hungUp) {
        if (m_state == State::Program) {
            bytes.remove_prefix(keep(bytes));
            m_programEnd = now + m_behaviour.idle;
            continue;
        }
        const std::string_view before = bytes;
        const std::optional<std::string> line = m_lines.take(bytes);
        // Taken as they came, so that an overlong line still shows in the transfer.
        if (m_state == State::Block || m_state == State::Firmware)
            keep(before.substr(0, before.size() - bytes.size()));
        if (line && !m_hungUp)
            handleLine(*line, output);
    }
    if (m_hungUp) {
        output.hungUpAfter = size - bytes.size();
        output.reply.clear();
        lineLost();
    } else if (std::exchange(m_holdNow, false)) {
        output.reply.insert(0, 1, xoff);
    }
    settle(output);
    return output;
}

DriveLogic::Output DriveLogic::tick(DriveClock::time_point now)
{
    Output output;
    endIdleProgram(now, output);
    settle(output);
    return output;
}

std::optional<DriveClock::time_point> DriveLogic::deadline() const
{
    return m_programEnd;
}

void DriveLogic::handleLine(const std::string &line, Output &output)
{
    const std::string_view text = lineText(line);
    switch (m_state) {
    case State::Commands:
        handleCommand(text, output);
        break;
    case State::BlockExpected:
        if (text == "{") {
            openTransfer();
            m_state = State::Block;
            keep(line);
        } else {
            m_state = State::Commands;
            handleCommand(text, output);
        }
        break;
    case State::Block:
        handleBlockLine(text, output);
        break;
    case State::ProgramQuestion:
        if (text == "Y") {
            say(programPrompt, output);
            openTransfer();
            m_state = State::Program;
        } else {
            m_state = State::Commands;
            handleCommand(text, output);
        }
        break;
    case State::Program:
        break;
    case State::LoaderWaiting:
    case State::LoaderAsked:
    case State::LoaderConfirmed:
        handleLoaderLine(text, output);
        break;
    case State::Firmware:
        if (isEndOfFileRecord(text))
            endTransfer(Transfer::Kind::Firmware, firmwareFinished, output);
        break;
    }
}

void DriveLogic::handleCommand(std::string_view text, Output &output)
{
    if (text == "ULC") {
        output.reply += parameterBlock();
    } else if (text.starts_with("PN")) {
        applyParameterWrite(text);
    } else if (text == "DLC") {
        say(dataPrompt, output);
        m_state = State::BlockExpected;
    } else if (text == "MD=5" || text == "EXIT" || text == "DPI") {
        say(ok, output);
    } else if (text == "DLP") {
        say(continueQuestion, output);
        m_state = State::ProgramQuestion;
    } else if (isMotorTypeLine(text)) {
        say(confirmQuestion, output);
    } else if (text == "DF") {
        m_parameters = ParameterTable();  // factory values
    } else if (text == "RESET H") {
        say(standby, output);
    } else if (text == "?VER") {
        output.reply += m_garbled ? garbled(versionMark) : std::string(versionMark);
        output.reply += versionRest;
    }
}

// The block holds only parameter lines. Any other line means the sender has given up on
// the download (a file without its closing "}" is followed by the next command), so the
// block is dropped and the line is taken as the command it is. A repeated "{" is kept:
// the configurator passes every "{" line of a file on.
void DriveLogic::handleBlockLine(std::string_view text, Output &output)
{
    if (text == "}") {
        endTransfer(Transfer::Kind::Parameters, downloadFinished, output);
    } else if (text.starts_with("PN")) {
        applyParameterWrite(text);
    } else if (text != "{") {
        m_transfer.clear();
        m_hangUpCountdown.reset();
        m_state = State::Commands;
        handleCommand(text, output);
    }
}

// The loader asks on every empty line and wants two "Y" in a row after its question;
// anything else makes it wait for the next empty line.
void DriveLogic::handleLoaderLine(std::string_view text, Output &output)
{
    if (text.empty()) {
        say(loaderQuestion, output);
        m_state = State::LoaderAsked;
    } else if (text == "Y" && m_state == State::LoaderAsked) {
        m_state = State::LoaderConfirmed;
    } else if (text == "Y" && m_state == State::LoaderConfirmed) {
        say(firmwarePrompt, output);
        openTransfer();
        m_state = State::Firmware;
    } else {
        m_state = State::LoaderWaiting;
    }
}

void DriveLogic::say(std::string_view prompt, Output &output) const
{
    output.reply += m_garbled ? garbled(prompt) : std::string(prompt);
    output.reply += lineEnd;
}

void DriveLogic::openTransfer()
{
    m_transfer.clear();
    m_hangUpCountdown.reset();
    if (m_hangUpLines) {
        m_hangUpCountdown.emplace(*m_hangUpLines);
        m_hangUpLines.reset();
    }
    m_holdCountdown.reset();
    if (m_holdLines) {
        m_holdCountdown.emplace(*m_holdLines);
        m_holdLines.reset();
    }
}

// Adds data to the transfer under way and returns how much of it was taken: all of it,
// unless the line hangs up after a line end inside it.
std::size_t DriveLogic::keep(std::string_view data)
{
    if (m_hangUpCountdown) {
        if (const std::optional<std::size_t> last = m_hangUpCountdown->count(data)) {
            data = data.substr(0, *last);
            m_hungUp = true;
        }
    }
    if (m_holdCountdown && m_holdCountdown->count(data)) {
        m_holdCountdown.reset();
        m_holdNow = true;
    }
    m_transfer.append(data);
    return data.size();
}

void DriveLogic::endTransfer(Transfer::Kind kind, std::string_view finished, Output &output)
{
    output.transfers.push_back({ kind, std::move(m_transfer) });
    m_transfer.clear();
    m_hangUpCountdown.reset();
    if (!m_behaviour.neverFinish)
        say(finished, output);
    m_state = State::Commands;
}

void DriveLogic::endIdleProgram(DriveClock::time_point now, Output &output)
{
    if (m_programEnd && now >= *m_programEnd) {
        m_programEnd.reset();
        endTransfer(Transfer::Kind::Program, downloadFinished, output);
    }
}

void DriveLogic::settle(Output &output) const
{
    if (m_behaviour.silent)
        output.reply.clear();
}

// "PN", the number in decimal, "=", the value up to the end of the line. A line that
// does not have this form, or names no parameter of the table, changes nothing.
void DriveLogic::applyParameterWrite(std::string_view text)
{
    const std::string_view rest = text.substr(2);
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return;
    const std::string_view digits = rest.substr(0, equals);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
        return;
    m_parameters.set(number, rest.substr(equals + 1));
}

std::string DriveLogic::parameterBlock() const
{
    std::string block = "{\r\n";
    for (int n = ParameterTable::first; n <= ParameterTable::last; ++n)
        block += "PN" + std::to_string(n) + '=' + m_parameters.value(n) + "\r\n";
    block += "}\r\n";
    return block;
}
