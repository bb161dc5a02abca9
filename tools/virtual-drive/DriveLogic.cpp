#include "DriveLogic.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

constexpr std::string_view dataPrompt = "Please download the data now\r\n";
constexpr std::string_view downloadFinished = "Download Finished\r\n";
constexpr std::string_view ok = "Ok\r\n";
constexpr std::string_view continueQuestion = "Continue? (Y/N)\r\n";
constexpr std::string_view programPrompt = "Please download the program now\r\n";
constexpr std::string_view confirmQuestion = "Are you sure? (Y/N)\r\n";
constexpr std::string_view standby = "System standby\r\n";
constexpr std::string_view versionText = "Ver.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n";
constexpr std::string_view loaderQuestion = "Enter Y/N please\r\n";
constexpr std::string_view firmwarePrompt = "Please download the program\r\n";
constexpr std::string_view firmwareFinished = "Download finished\r\n";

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

DriveLogic::Output DriveLogic::receive(std::string_view bytes, DriveClock::time_point now)
{
    Output output;
    endIdleProgram(now, output);
    while (!bytes.empty()) {
        if (m_state == State::Program) {
            m_transfer.append(bytes);
            m_programEnd = now + m_behaviour.idle;
            break;
        }
        const std::string_view before = bytes;
        const std::optional<std::string> line = m_lines.take(bytes);
        // Taken as they came, so that an overlong line still shows in the transfer.
        if (m_state == State::Block || m_state == State::Firmware)
            m_transfer.append(before.substr(0, before.size() - bytes.size()));
        if (line)
            handleLine(*line, output);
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
            m_transfer = line;
            m_state = State::Block;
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
            output.reply += programPrompt;
            m_transfer.clear();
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
        output.reply += dataPrompt;
        m_state = State::BlockExpected;
    } else if (text == "MD=5" || text == "EXIT" || text == "DPI") {
        output.reply += ok;
    } else if (text == "DLP") {
        output.reply += continueQuestion;
        m_state = State::ProgramQuestion;
    } else if (isMotorTypeLine(text)) {
        output.reply += confirmQuestion;
    } else if (text == "DF") {
        m_parameters = ParameterTable();  // factory values
    } else if (text == "RESET H") {
        output.reply += standby;
    } else if (text == "?VER") {
        output.reply += versionText;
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
        m_state = State::Commands;
        handleCommand(text, output);
    }
}

// The loader asks on every empty line and wants two "Y" in a row after its question;
// anything else makes it wait for the next empty line.
void DriveLogic::handleLoaderLine(std::string_view text, Output &output)
{
    if (text.empty()) {
        output.reply += loaderQuestion;
        m_state = State::LoaderAsked;
    } else if (text == "Y" && m_state == State::LoaderAsked) {
        m_state = State::LoaderConfirmed;
    } else if (text == "Y" && m_state == State::LoaderConfirmed) {
        output.reply += firmwarePrompt;
        m_transfer.clear();
        m_state = State::Firmware;
    } else {
        m_state = State::LoaderWaiting;
    }
}

void DriveLogic::endTransfer(Transfer::Kind kind, std::string_view finished, Output &output)
{
    output.transfers.push_back({ kind, std::move(m_transfer) });
    m_transfer.clear();
    if (!m_behaviour.neverFinish)
        output.reply += finished;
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
